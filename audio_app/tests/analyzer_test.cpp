// The analyzer on synthetic sound: framing, the level mapping for known tones, smoothing,
// decay, and the JSON form of the levels.

#include <audio_app/analyzer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace audio_app {
namespace {

// A sine sampled at 48 kHz, starting at sample inicio, so successive calls continue one wave with
// no jump in phase.
std::vector<float> seno(double hz, std::size_t n, std::size_t inicio = 0, double amplitude = 1.0) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(inicio + i) / 48000.0));
    return s;
}

// One analyzer with its levels record. tocadas counts the tone samples played so far, so each
// tocar continues the phase of the one before.
struct Analise {
    std::shared_ptr<SharedLevels> niveis = std::make_shared<SharedLevels>();
    AudioAnalyzer analisador{niveis};
    std::size_t tocadas = 0;

    void tocar(double hz, std::size_t n) {
        auto s = seno(hz, n, tocadas);
        analisador.receive(s);
        tocadas += n;
    }
    void silencio(std::size_t n) { analisador.receive(std::vector<float>(n, 0.0f)); }
    // Reads a copy of the current levels through the record's lock.
    AudioLevels ler() { return **niveis->lock(); }
};

bool zerado(const AudioLevels& n) {
    if (n.bass != 0 || n.mid != 0 || n.treble != 0 || n.volume != 0) return false;
    for (float v : n.spectrum)
        if (v != 0) return false;
    return true;
}

TEST(Analisador, FramesOf1024WithTheRestKeptForTheNextBuffer) {
    Analise a;
    a.tocar(1000, 480);
    EXPECT_EQ(a.analisador.pending_samples(), 480u);
    EXPECT_TRUE(zerado(a.ler()));
    a.tocar(1000, 480);
    EXPECT_EQ(a.analisador.pending_samples(), 960u);
    EXPECT_TRUE(zerado(a.ler()));
    a.tocar(1000, 480);
    // Example: 480 + 480 = 960 is still short of a frame; the third 480 makes 1440, so one frame
    // of 1024 runs and 416 remain.
    EXPECT_EQ(a.analisador.pending_samples(), 416u);
    EXPECT_GT(a.ler().mid, 0.0f);

    // 4096 samples in one buffer: four frames, the same as four buffers of 1024
    Analise junto, separado;
    junto.tocar(100, 4096);
    for (int i = 0; i < 4; ++i) separado.tocar(100, 1024);
    EXPECT_EQ(junto.analisador.pending_samples(), 0u);
    AudioLevels j = junto.ler(), s = separado.ler();
    EXPECT_EQ(j.bass, s.bass);
    EXPECT_EQ(j.mid, s.mid);
    EXPECT_EQ(j.volume, s.volume);
    EXPECT_EQ(j.spectrum, s.spectrum);
    // and four smoothing steps: more than three frames' worth, less than five
    Analise tres, cinco;
    tres.tocar(100, 3072);
    cinco.tocar(100, 5120);
    // One frame fewer gives a lower bass and one more gives a higher bass, so each of the four
    // frames in the single buffer advanced the smoothing.
    EXPECT_GT(j.bass, tres.ler().bass);
    EXPECT_LT(j.bass, cinco.ler().bass);
}

TEST(Analisador, SmoothingFollowsR1Minus07PowN) {
    // 93.75 Hz is exactly two bins: every frame is the same, so every raw level is steady
    Analise a;
    a.tocar(93.75, 1024);
    AudioLevels primeiro = a.ler();
    // With a steady raw level r, the level after n frames is r(1 − 0.7^n). The first frame gives
    // 0.3r, so dividing by 0.3 recovers r.
    const float bass = primeiro.bass / 0.3f, volume = primeiro.volume / 0.3f, s2 = primeiro.spectrum[0] / 0.3f;
    ASSERT_GT(bass, 0.5f);
    for (int n = 2; n <= 10; ++n) {
        a.tocar(93.75, 1024);
        AudioLevels l = a.ler();
        // Example: n = 2 gives 1 − 0.49 = 0.51 of the raw level.
        float fator = 1.0f - float(std::pow(0.7, n));
        EXPECT_NEAR(l.bass, bass * fator, 1e-5) << "frame " << n;
        EXPECT_NEAR(l.volume, volume * fator, 1e-5) << "frame " << n;
        EXPECT_NEAR(l.spectrum[0], s2 * fator, 1e-5) << "frame " << n;
    }
}

struct CasoTom {
    double hz;
    float bass, mid, treble, volume;
};

class TomCheio : public ::testing::TestWithParam<CasoTom> {};

TEST_P(TomCheio, SettlesOnTheBandLevelsOfTheTone) {
    const CasoTom caso = GetParam();
    Analise a;
    // After 80 frames, 0.7^80 (about 4e-13) of the rise is still to come, far below the 0.01
    // tolerance.
    for (int i = 0; i < 80; ++i) a.tocar(caso.hz, 1024);
    AudioLevels l = a.ler();
    EXPECT_NEAR(l.bass, caso.bass, 0.01);
    EXPECT_NEAR(l.mid, caso.mid, 0.01);
    EXPECT_NEAR(l.treble, caso.treble, 0.01);
    EXPECT_NEAR(l.volume, caso.volume, 0.01);
    for (float v : l.spectrum) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

// The band levels each tone settles on; capture_test.cpp expects the same numbers from a real
// server.
INSTANTIATE_TEST_SUITE_P(Analisador, TomCheio,
                         ::testing::Values(CasoTom{100, 0.94f, 0.07f, 0.0f, 0.34f},
                                           CasoTom{1000, 0.0f, 0.31f, 0.0f, 0.10f}));

TEST(Analisador, SilenceKeepsSevenTenthsPerFrame) {
    Analise a;
    // Forty tone frames bring the levels close to steady before the silence begins.
    for (int i = 0; i < 40; ++i) a.tocar(100, 1024);
    AudioLevels antes = a.ler();
    AudioLevels anterior = antes;
    for (int n = 1; n <= 20; ++n) {
        a.silencio(1024);
        AudioLevels l = a.ler();
        EXPECT_NEAR(l.bass, anterior.bass * 0.7f, 1e-6) << "frame " << n;
        EXPECT_NEAR(l.mid, anterior.mid * 0.7f, 1e-6) << "frame " << n;
        EXPECT_NEAR(l.volume, anterior.volume * 0.7f, 1e-6) << "frame " << n;
        EXPECT_NEAR(l.spectrum[1], anterior.spectrum[1] * 0.7f, 1e-6) << "frame " << n;
        anterior = l;
    }
    // After 20 silent frames, 0.7^20 is about 0.0008, below the 0.001 bound.
    EXPECT_LT(anterior.bass, antes.bass * 0.001f);
    EXPECT_LT(anterior.volume, antes.volume * 0.001f);
}

TEST(Analisador, APoisonedLevelsRecordIsLeftAlone) {
    Analise a;
    a.tocar(100, 1024);
    float bass = a.ler().bass;
    // Throwing while the access is held poisons the record, and after that lock() returns no
    // value.
    try {
        auto acesso = a.niveis->lock();
        throw std::runtime_error("falha no meio da escrita");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(a.niveis->lock().has_value());
    // 4096 samples make exactly four frames, so nothing is left pending even though the levels
    // cannot be written.
    a.tocar(100, 4096);  // frames still run, the record is not touched
    EXPECT_EQ(a.analisador.pending_samples(), 0u);
    EXPECT_GT(bass, 0.0f);
}

TEST(Analisador, SamplesThatAreNotFiniteDoNotStickInTheLevels) {
    Analise a;
    // One frame of NaN with one infinity, then one frame of huge finite values, then five tone
    // frames. The levels must end finite, within [0, 1], with bass above 0.5.
    std::vector<float> ruim(1024, std::nanf(""));
    ruim[10] = INFINITY;
    a.analisador.receive(ruim);
    std::vector<float> enorme(1024, 3e38f);
    a.analisador.receive(enorme);
    for (int i = 0; i < 5; ++i) a.tocar(100, 1024);
    AudioLevels l = a.ler();
    for (float v : {l.bass, l.mid, l.treble, l.volume}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    for (float v : l.spectrum) EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f);
    EXPECT_GT(l.bass, 0.5f);
}

struct CasoNumero {
    float valor;
    const char* texto;
};

// Each number is written as the shortest decimal that reads back to the same float, e.g. 1/3 as
// 0.33333334; a NaN or an infinity is written as null.
TEST(NiveisJson, ShortestDecimalOfTheFloatAndNullWhenNotFinite) {
    const CasoNumero casos[] = {
        {0.3f, "0.3"}, {0.94f, "0.94"},   {1.0f / 3.0f, "0.33333334"}, {0.0f, "0.0"},
        {1.0f, "1.0"}, {1e-10f, "1e-10"}, {std::nanf(""), "null"},     {INFINITY, "null"},
    };
    for (const auto& caso : casos) {
        AudioLevels n;
        n.mid = caso.valor;
        n.spectrum[63] = caso.valor;
        auto j = levels_to_json(n);
        EXPECT_EQ(j["mid"].dump(), caso.texto) << caso.texto;
        EXPECT_EQ(j["spectrum"][63].dump(), caso.texto) << caso.texto;
        // The round trip is checked only for values that came out as numbers, since null has none.
        if (j["mid"].is_number()) {
            EXPECT_EQ(float(j["mid"].get<double>()), caso.valor);
        }
    }
    auto j = levels_to_json(AudioLevels{});
    for (const char* chave : {"bass", "mid", "treble", "volume"}) EXPECT_EQ(j[chave], 0.0) << chave;
    ASSERT_TRUE(j["spectrum"].is_array());
    EXPECT_EQ(j["spectrum"].size(), 64u);
    // Five keys: the four bands and the spectrum.
    EXPECT_EQ(j.size(), 5u);
}

}  // namespace
}  // namespace audio_app
