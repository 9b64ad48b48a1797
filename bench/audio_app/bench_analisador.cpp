// Cost of analysing one 1024-sample frame (window, FFT, 512 levels, bands, smoothing), with
// the FFT library and with a plain radix-2 FFT of our own, plus the two FFTs alone.

#include <audio_app/analyzer.h>
#include <bench/audio_app/radix2.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::vector<float> musica() {
    // a few tones and some noise: every bin does real work
    std::vector<float> s(audio_app::k_frame_size);
    std::mt19937 gerador(7);
    std::normal_distribution<float> ruido(0.0f, 0.05f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / 48000.0;
        s[i] = float(0.4 * std::sin(2 * std::numbers::pi * 100 * t) + 0.2 * std::sin(2 * std::numbers::pi * 1000 * t) +
                     0.1 * std::sin(2 * std::numbers::pi * 5000 * t)) +
               ruido(gerador);
    }
    return s;
}

template <class Fft>
std::unique_ptr<audio_app::Fft1024> fazer() {
    if constexpr (std::is_same_v<Fft, bench::FftRadix2>) return std::make_unique<bench::FftRadix2>();
    else return audio_app::create_fftw_fft();
}

template <class Fft>
void Quadro(benchmark::State& state) {
    auto niveis = std::make_shared<audio_app::SharedLevels>();
    audio_app::AudioAnalyzer analisador(niveis, fazer<Fft>());
    const auto amostras = musica();
    for (auto _ : state) {
        analisador.receive(amostras);  // exactly one frame per call
        benchmark::ClobberMemory();
    }
}

template <class Fft>
void SoFft(benchmark::State& state) {
    auto fft = fazer<Fft>();
    const auto amostras = musica();
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < amostras.size(); ++i) fft->data()[i] = {amostras[i], 0.0f};
        state.ResumeTiming();
        fft->run();
        benchmark::DoNotOptimize(fft->data()[3]);
    }
}

struct Fftw {};

BENCHMARK(Quadro<Fftw>)->Name("quadro/fftw");
BENCHMARK(Quadro<bench::FftRadix2>)->Name("quadro/radix2");
BENCHMARK(SoFft<Fftw>)->Name("fft/fftw");
BENCHMARK(SoFft<bench::FftRadix2>)->Name("fft/radix2");

// Both FFTs must give the same levels, or the comparison means nothing.
void conferir() {
    auto a = std::make_shared<audio_app::SharedLevels>();
    auto b = std::make_shared<audio_app::SharedLevels>();
    audio_app::AudioAnalyzer fa(a), fb(b, std::make_unique<bench::FftRadix2>());
    auto s = musica();
    for (int i = 0; i < 10; ++i) {
        fa.receive(s);
        fb.receive(s);
    }
    audio_app::AudioLevels x = **a->lock(), y = **b->lock();
    float diferenca = std::max({std::abs(x.bass - y.bass), std::abs(x.mid - y.mid), std::abs(x.treble - y.treble),
                                std::abs(x.volume - y.volume)});
    for (std::size_t i = 0; i < 64; ++i) diferenca = std::max(diferenca, std::abs(x.spectrum[i] - y.spectrum[i]));
    std::printf("levels, FFTW against radix-2: largest difference %.2g\n", double(diferenca));
}

}  // namespace

int main(int argc, char** argv) {
    conferir();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
