// The audio commands against a real sound server: players (paplay) under chosen names and
// identifiers, captured through per-stream monitor records and analysed into levels.

#include <audio_app/audio_commands.h>
#include <audio_app/pulse_layer.h>
#include <audio_app/tests/sound_server.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace audio_app {
namespace {

using nucleo::Json;
using teste::arquivo_de_som;
using teste::esperar_ate;
using teste::gravacoes_no_servidor;
using teste::Tocador;
using namespace std::chrono_literals;

// Sound files made by the test helper from a synthesis command: sixty seconds of a sine, or of
// silence at volume 0.
std::string tom(int hz) { return arquivo_de_som("seno" + std::to_string(hz), "synth 60 sine " + std::to_string(hz)); }
std::string silencio() { return arquivo_de_som("silencio", "synth 60 sine 100 vol 0"); }

// Each test gets a fresh command table bound to its own capture slot. chamar calls a command the
// way the program does, and valor and erro also assert that it succeeded or failed.
class Comandos : public ::testing::Test {
protected:
    Comandos() { register_audio_commands(tabela, vaga); }

    nucleo::Reply chamar(const char* nome, const Json& args = Json::object()) {
        return tabela.dispatch(nome, args, nucleo::Call{});
    }
    Json valor(const char* nome, const Json& args = Json::object()) {
        auto r = chamar(nome, args);
        EXPECT_TRUE(r.ok()) << nome << ": " << r.error();
        return r.value();
    }
    std::string erro(const char* nome, const Json& args = Json::object()) {
        auto r = chamar(nome, args);
        EXPECT_FALSE(r.ok()) << nome << " answered " << r.value().dump();
        return r.error();
    }
    Json capturar(const std::string& bundle) { return valor("audio_capturar", {{"bundle", bundle}}); }

    // A failed listing counts as not listed, so esperar_ate keeps polling instead of stopping.
    bool listada(const std::string& id) {
        auto r = chamar("audio_apps");
        if (!r.ok()) return false;
        for (const auto& a : r.value())
            if (a["id"] == id) return true;
        return false;
    }
    void esperar_listada(const std::string& id) {
        ASSERT_TRUE(esperar_ate([&] { return listada(id); })) << id << " never played";
    }
    void esperar_sumir(const std::string& id) {
        ASSERT_TRUE(esperar_ate([&] { return !listada(id); })) << id << " still playing";
    }

    // The levels once the sound has been arriving for 0.6 s (28 frames: within 0.0005 of steady)
    // and two readings 100 ms apart agree, so that a glitch of a loaded machine passes first.
    Json niveis_estaveis() {
        // Waits first for any sound at all (volume above zero), since the capture can start before
        // the stream has delivered samples.
        esperar_ate([&] {
            Json n = valor("audio_niveis");
            return n.is_object() && n["volume"].get<double>() > 0;
        });
        std::this_thread::sleep_for(600ms);
        Json agora = valor("audio_niveis");
        // Up to 3 s for two readings 100 ms apart that differ by at most 0.01 in every band. The
        // last reading is returned even when they never agree, so the callers' band assertions
        // then show the gap.
        esperar_ate(
            [&] {
                Json antes = agora;
                std::this_thread::sleep_for(100ms);
                agora = valor("audio_niveis");
                for (const char* b : {"bass", "mid", "treble", "volume"})
                    if (std::abs(agora[b].get<double>() - antes[b].get<double>()) > 0.01) return false;
                return true;
            },
            3s);
        return agora;
    }

    // Zeros means an object with 64 spectrum entries and every value exactly 0; null or any other
    // shape does not count.
    static bool zerado(const Json& n) {
        if (!n.is_object() || n["spectrum"].size() != 64) return false;
        for (const char* b : {"bass", "mid", "treble", "volume"})
            if (n[b] != 0.0) return false;
        for (const auto& v : n["spectrum"])
            if (v != 0.0) return false;
        return true;
    }

    // Declared before the table, so the table, whose commands were registered against this slot,
    // is destroyed first.
    CaptureSlot vaga;
    nucleo::CommandTable tabela;
};

// Two beta players merge into one entry, the list is sorted by id, and neither the player started
// as this process's child nor the one under the program's own name and identifier appears.
TEST_F(Comandos, ListsPlayingApplicationsSortedMergedAndNeverItself) {
    Tocador zumbido(tom(100), "Zumbido", "org.teste.zumbido");
    Tocador beta1(silencio(), "beta", "org.teste.beta");
    Tocador beta2(tom(440), "beta", "org.teste.beta");
    Tocador alfa(silencio(), "Alfa", "org.teste.alfa");
    Tocador empacotado(silencio(), "Prismotron", "com.mirafolk.prismotron");
    Tocador proprio(silencio(), "Filho", "org.teste.filho", /*filho=*/true);
    const Json esperado = Json::array({{{"id", "org.teste.alfa"}, {"nome", "Alfa"}},
                                       {{"id", "org.teste.beta"}, {"nome", "beta"}},
                                       {{"id", "org.teste.zumbido"}, {"nome", "Zumbido"}}});
    // only this test's players: anything else on a shared server is left out of the comparison
    auto deste_teste = [&] {
        Json lista = Json::array();
        for (const auto& a : valor("audio_apps")) {
            std::string id = a["id"];
            if (id.starts_with("org.teste.") || id.starts_with("com.mirafolk.")) lista.push_back(a);
        }
        return lista;
    };
    Json lista;
    // Polls until the list matches, since players reach the server some time after they start.
    esperar_ate([&] {
        lista = deste_teste();
        return lista == esperado;
    });
    EXPECT_EQ(lista, esperado);
    // the program's own stream is not captured either
    EXPECT_EQ(erro("audio_capturar", {{"bundle", "org.teste.filho"}}), "org.teste.filho não está mais aberto");
}

struct CasoTom {
    int hz;
    double bass, mid, treble, volume;
};

// Each tone is captured alone and must settle on the band levels the analyzer test expects from
// synthetic input, within 0.02 here instead of 0.01.
TEST_F(Comandos, FullScaleTonesSettleOnTheirBandLevels) {
    const CasoTom casos[] = {{100, 0.94, 0.07, 0.0, 0.34}, {1000, 0.0, 0.31, 0.0, 0.10}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.hz);
        std::string id = "org.teste.tom" + std::to_string(caso.hz);
        Tocador tocador(tom(caso.hz), "Tom", id);
        // The capture is asked for only once the stream is listed; otherwise it would be refused
        // as no longer open.
        esperar_listada(id);
        // audio_capturar answers null on success.
        EXPECT_EQ(capturar(id), nullptr);
        EXPECT_EQ(valor("audio_atual"), id);
        Json n = niveis_estaveis();
        std::cout << "[ medido   ] " << caso.hz << " Hz: " << n.dump() << std::endl;
        EXPECT_NEAR(n["bass"].get<double>(), caso.bass, 0.02);
        EXPECT_NEAR(n["mid"].get<double>(), caso.mid, 0.02);
        EXPECT_NEAR(n["treble"].get<double>(), caso.treble, 0.02);
        EXPECT_NEAR(n["volume"].get<double>(), caso.volume, 0.02);
        ASSERT_EQ(n["spectrum"].size(), 64u);
        for (const auto& v : n["spectrum"]) {
            EXPECT_GE(v.get<double>(), 0.0);
            EXPECT_LE(v.get<double>(), 1.0);
        }
        // The capture is stopped before this iteration's player goes out of scope.
        EXPECT_EQ(valor("audio_parar"), nullptr);
    }
}

TEST_F(Comandos, OneApplicationAloneOrEverythingButTheProgram) {
    Tocador grave(tom(100), "Grave", "org.teste.grave");
    Tocador la(tom(440), "Lá", "org.teste.la");
    Tocador proprio(tom(1000), "Próprio", "org.teste.proprio", /*filho=*/true);
    esperar_listada("org.teste.grave");
    esperar_listada("org.teste.la");

    // spectrum entry 2 is bin 8 (375 Hz), next to 440 Hz; entry 5 is bin 20 (937.5 Hz), next to 1 kHz
    EXPECT_EQ(capturar("org.teste.grave"), nullptr);
    Json so = niveis_estaveis();
    std::cout << "[ medido   ] grave alone: " << so.dump() << std::endl;
    // With only grave captured, the bass and mid levels match the 100 Hz case of the previous
    // test.
    EXPECT_NEAR(so["bass"].get<double>(), 0.94, 0.02);
    EXPECT_NEAR(so["mid"].get<double>(), 0.07, 0.02);
    // Entry 2 stays low because la's 440 Hz is not part of this capture.
    EXPECT_LT(so["spectrum"][2].get<double>(), 0.45);
    EXPECT_LT(so["spectrum"][5].get<double>(), 0.2);
    // One record on the server: the single stream of grave.
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 1; }, 10s));

    // An empty bundle captures everything but the program, and audio_atual then reports an empty
    // string.
    EXPECT_EQ(capturar(""), nullptr);
    EXPECT_EQ(valor("audio_atual"), "");
    // the streams join the mix one by one: on a loaded machine the second can come seconds later
    EXPECT_TRUE(esperar_ate([&] { return valor("audio_niveis")["spectrum"][2].get<double>() > 0.8; }, 10s))
        << valor("audio_niveis").dump();
    Json tudo = niveis_estaveis();
    std::cout << "[ medido   ] everything: " << tudo.dump() << std::endl;
    EXPECT_GT(tudo["bass"].get<double>(), 0.9);
    EXPECT_GT(tudo["spectrum"][2].get<double>(), 0.8);   // 440 Hz is heard
    EXPECT_LT(tudo["spectrum"][5].get<double>(), 0.45);  // the program's own 1 kHz is not
    // the first capture stopped: one record per stream of the second, the program's own not among them
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 2; }, 10s)) << gravacoes_no_servidor();
}

// The second player shares the first one's identifier, so its new stream belongs to the
// application already being captured.
TEST_F(Comandos, AStreamOpenedDuringTheCaptureJoinsIt) {
    Tocador primeiro(tom(100), "Dois", "org.teste.dois");
    esperar_listada("org.teste.dois");
    EXPECT_EQ(capturar("org.teste.dois"), nullptr);
    Json antes = niveis_estaveis();
    // Only the 100 Hz stream is playing yet, so mid stays below 0.1.
    EXPECT_LT(antes["mid"].get<double>(), 0.1);
    Tocador segundo(tom(1000), "Dois", "org.teste.dois");
    // on a loaded machine the sound server can take seconds to tell of the new stream
    EXPECT_TRUE(esperar_ate([&] { return valor("audio_niveis")["mid"].get<double>() > 0.2; }, 10s))
        << valor("audio_niveis").dump();
    EXPECT_GT(valor("audio_niveis")["bass"].get<double>(), 0.85);  // the first stream goes on
    // Once the second stream has joined there are two records, one per stream.
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 2; }, 10s)) << gravacoes_no_servidor();
    // Ending the second player removes its record and leaves the first one recording.
    segundo.encerrar();
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 1; }, 10s));
}

// One stream plays on a suspended sink and one on the default sink. The capture must record both
// and still let the playing one's bass through.
TEST_F(Comandos, AStalledStreamDoesNotHoldTheOthersBack) {
    // a second output, suspended: a stream playing on it is never rendered, so its record stalls
    std::string modulo = teste::rodar("pactl load-module module-null-sink sink_name=parada rate=48000");
    struct Descarregar {
        std::string modulo;
        // Unloads the extra sink however the test ends, including a failed assertion that returns
        // early.
        ~Descarregar() { std::system(("pactl unload-module " + modulo).c_str()); }
    } descarregar{modulo};
    teste::rodar("pactl suspend-sink parada 1");
    // Played on the suspended sink parada, so its record gets no data.
    Tocador parado(tom(1000), "Par", "org.teste.par", false, "parada");
    Tocador tocando(tom(100), "Par", "org.teste.par");
    // Each sink input is one line of the short listing, so two lines mean both players are
    // connected.
    ASSERT_TRUE(esperar_ate([] {
        std::string lista = teste::rodar("pactl list short sink-inputs");
        return std::count(lista.begin(), lista.end(), '\n') >= 2;
    }));
    EXPECT_EQ(capturar("org.teste.par"), nullptr);
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 2; }, 2s));  // both streams are recorded
    // The bass of the playing stream reaches 0.9 within 3 s, so the mix does not wait on the
    // stalled record.
    EXPECT_TRUE(esperar_ate([&] { return valor("audio_niveis")["bass"].get<double>() > 0.9; }, 3s))
        << valor("audio_niveis").dump();
}

TEST_F(Comandos, SlotLifecycle) {
    // With nothing captured, levels and the current capture read null, and stopping with nothing
    // to stop is a success.
    EXPECT_EQ(valor("audio_niveis"), nullptr);
    EXPECT_EQ(valor("audio_atual"), nullptr);
    EXPECT_EQ(valor("audio_parar"), nullptr);

    // levels exist (zeros) as soon as the capture runs, before any sound
    Tocador mudo(silencio(), "Mudo", "org.teste.mudo");
    esperar_listada("org.teste.mudo");
    EXPECT_EQ(capturar("org.teste.mudo"), nullptr);
    // The silent stream yields a levels object of zeros, not null.
    EXPECT_TRUE(zerado(valor("audio_niveis"))) << valor("audio_niveis").dump();

    Tocador a(tom(100), "A", "org.teste.a");
    {
        Tocador q(tom(440), "Q", "org.teste.q");
        esperar_listada("org.teste.a");
        esperar_listada("org.teste.q");
        EXPECT_EQ(capturar("org.teste.a"), nullptr);
    }
    esperar_sumir("org.teste.q");
    // Capturing an application that has stopped playing fails and leaves the current capture in
    // place.
    EXPECT_EQ(erro("audio_capturar", {{"bundle", "org.teste.q"}}), "org.teste.q não está mais aberto");
    EXPECT_EQ(valor("audio_atual"), "org.teste.a");  // the previous capture goes on
    EXPECT_NEAR(niveis_estaveis()["bass"].get<double>(), 0.94, 0.02);

    // a new capture replaces the old one; the old one's record goes away
    EXPECT_EQ(capturar("org.teste.mudo"), nullptr);
    EXPECT_EQ(valor("audio_atual"), "org.teste.mudo");
    // The new capture starts from zeros even though the previous one was at steady bass.
    EXPECT_TRUE(zerado(valor("audio_niveis")));  // levels never carry over
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 1; }, 1s));

    EXPECT_EQ(valor("audio_parar"), nullptr);
    EXPECT_EQ(valor("audio_atual"), nullptr);
    EXPECT_EQ(valor("audio_niveis"), nullptr);
    // After the stop no record is left on the server.
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 0; }, 1s));
    // A second stop is still a success.
    EXPECT_EQ(valor("audio_parar"), nullptr);
}

TEST_F(Comandos, SilenceAfterAToneDecaysTheLevels) {
    // A two-second 100 Hz tone followed by padding of silence.
    Tocador t(arquivo_de_som("tom-e-silencio", "synth 2 sine 100 pad 0 10"), "Pausa", "org.teste.pausa");
    esperar_listada("org.teste.pausa");
    EXPECT_EQ(capturar("org.teste.pausa"), nullptr);
    EXPECT_TRUE(esperar_ate([&] { return valor("audio_niveis")["bass"].get<double>() > 0.5; }, 3s));
    // Going from a bass of 0.94 to under 0.001 at 0.7 per frame takes 20 frames (0.94 × 0.7^20 ≈
    // 0.00075), about 0.43 s of sound, well inside 3 s.
    EXPECT_TRUE(esperar_ate([&] { return valor("audio_niveis")["bass"].get<double>() < 0.001; }, 3s))
        << valor("audio_niveis").dump();
}

TEST_F(Comandos, PoisonedLocks) {
    Tocador a(tom(100), "A", "org.teste.a");
    esperar_listada("org.teste.a");
    EXPECT_EQ(capturar("org.teste.a"), nullptr);
    ASSERT_TRUE(esperar_ate([&] { return valor("audio_niveis")["bass"].get<double>() > 0.5; }, 3s));

    // Throws while holding the lock, so whatever it guards is poisoned.
    auto envenenar = [](auto& protegido) {
        try {
            auto acesso = protegido.lock();
            throw std::runtime_error("falhou segurando a trava");
        } catch (const std::runtime_error&) {
        }
    };
    {
        // Takes the levels record out of the slot and releases the slot before poisoning, so only
        // the record is poisoned.
        auto slot = vaga.slot().lock();
        auto niveis = (*slot)->value().levels();
        slot.reset();
        envenenar(*niveis);
    }
    EXPECT_TRUE(zerado(valor("audio_niveis")));      // an unreadable record reads as zeros
    EXPECT_EQ(valor("audio_atual"), "org.teste.a");  // and the capture goes on

    // Now the slot itself is poisoned: the reads answer null and the commands that change it fail.
    envenenar(vaga.slot());
    EXPECT_EQ(valor("audio_niveis"), nullptr);
    EXPECT_EQ(valor("audio_atual"), nullptr);
    EXPECT_EQ(erro("audio_parar"), "estado travado");  // not a success it could not deliver
    EXPECT_EQ(erro("audio_capturar", {{"bundle", "org.teste.a"}}), "estado travado");
    // the refused capture stopped; the one in the slot still records
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 1; }, 1s));
}

// The real layer, with a start that the sound server confirms only after a delay.
class CamadaLenta : public CaptureLayer {
public:
    // Wraps a real Pulse layer; only the start of its streams is slowed down.
    explicit CamadaLenta(std::chrono::milliseconds atraso) : real_(create_pulse_layer()), atraso_(atraso) {}
    std::variant<ShareableContent, std::string> content() override { return real_->content(); }
    std::variant<std::unique_ptr<CaptureStream>, std::string> create_stream(const ContentFilter& f,
                                                                            const StreamConfig& c) override {
        auto criado = real_->create_stream(f, c);
        if (auto* fluxo = std::get_if<std::unique_ptr<CaptureStream>>(&criado))
            return std::unique_ptr<CaptureStream>(std::make_unique<Lento>(std::move(*fluxo), atraso_));
        return criado;
    }

private:
    // Passes every call on to a real stream, but returns from start only after atraso, so a caller
    // with a shorter wait sees the start as late.
    struct Lento : CaptureStream {
        Lento(std::unique_ptr<CaptureStream> f, std::chrono::milliseconds a) : real(std::move(f)), atraso(a) {}
        MaybeError set_receiver(std::shared_ptr<AudioReceiver> r) override { return real->set_receiver(std::move(r)); }
        MaybeError start() override {
            MaybeError e = real->start();
            std::this_thread::sleep_for(atraso);
            return e;
        }
        MaybeError stop() override { return real->stop(); }
        bool failed() override { return real->failed(); }
        std::unique_ptr<CaptureStream> real;
        std::chrono::milliseconds atraso;
    };
    std::shared_ptr<CaptureLayer> real_;
    std::chrono::milliseconds atraso_;
};

TEST(ComandosLentos, AStartConfirmedTooLateIsRefusedAndStoppedAndThePreviousCaptureGoesOn) {
    // An 800 ms confirmation against a 300 ms wait, so every start here is late.
    CaptureSlot vaga(std::make_shared<CamadaLenta>(800ms));
    vaga.espera_inicio = 300ms;
    nucleo::CommandTable tabela;
    register_audio_commands(tabela, vaga);
    Tocador a(tom(100), "A", "org.teste.a");
    ASSERT_TRUE(esperar_ate([&] {
        auto r = tabela.dispatch("audio_apps", Json::object(), {});
        return r.ok() && r.value().size() > 0;
    }));
    // The refused capture leaves nothing current.
    EXPECT_EQ(tabela.dispatch("audio_capturar", {{"bundle", "org.teste.a"}}, {}).error(),
              "o sistema não respondeu ao pedido de captura");
    // its stream comes up late, sees the stop flag and goes
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 1; }, 1s));
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 0; }, 3s));
    EXPECT_TRUE(tabela.dispatch("audio_atual", Json::object(), {}).value().is_null());

    // A 5 s wait lets the 800 ms start through, so a becomes the current capture.
    vaga.espera_inicio = 5s;
    ASSERT_TRUE(tabela.dispatch("audio_capturar", {{"bundle", "org.teste.a"}}, {}).ok());
    vaga.espera_inicio = 300ms;
    // A late whole-computer capture is refused, and the capture of a stays current.
    auto tarde = tabela.dispatch("audio_capturar", {{"bundle", ""}}, {});
    EXPECT_EQ(tarde.error(), "o sistema não respondeu ao pedido de captura");
    EXPECT_EQ(tabela.dispatch("audio_atual", Json::object(), {}).value(), "org.teste.a");
    // the late whole-computer stream came up, saw its stop flag and went; the first one stays
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(esperar_ate([] { return gravacoes_no_servidor() == 1; }, 2s)) << gravacoes_no_servidor();
}

TEST(ComandosSemServidor, ServerErrorsPassThroughAndNoSinkMeansNoDisplay) {
    // restaurar puts PULSE_SERVER back when the test leaves, whichever way it ends.
    const std::string original = std::getenv("PULSE_SERVER");
    struct Restaurar {
        const std::string& valor;
        ~Restaurar() { setenv("PULSE_SERVER", valor.c_str(), 1); }
    } restaurar{original};

    // An address where no server listens makes both the listing and the capture fail with the
    // connection's own error text.
    setenv("PULSE_SERVER", "unix:/nonexistent/prismotron/native", 1);
    {
        CaptureSlot vaga;
        nucleo::CommandTable tabela;
        register_audio_commands(tabela, vaga);
        auto apps = tabela.dispatch("audio_apps", Json::object(), {});
        auto captura = tabela.dispatch("audio_capturar", {{"bundle", ""}}, {});
        EXPECT_FALSE(apps.ok());
        EXPECT_EQ(apps.error(), "Connection refused");
        EXPECT_EQ(captura.error(), "Connection refused");
        EXPECT_TRUE(tabela.dispatch("audio_atual", Json::object(), {}).value().is_null());
    }

    // A server with no output lists no applications and refuses every capture.
    teste::ServidorSom sem_saida(/*com_saida=*/false);
    setenv("PULSE_SERVER", sem_saida.endereco().c_str(), 1);
    {
        CaptureSlot vaga;
        nucleo::CommandTable tabela;
        register_audio_commands(tabela, vaga);
        auto apps = tabela.dispatch("audio_apps", Json::object(), {});
        EXPECT_TRUE(apps.ok()) << apps.error();
        EXPECT_EQ(apps.value(), Json::array());
        EXPECT_EQ(tabela.dispatch("audio_capturar", {{"bundle", ""}}, {}).error(), "nenhuma tela disponível");
        EXPECT_TRUE(tabela.dispatch("audio_atual", Json::object(), {}).value().is_null());
    }
}

// A capture whose server disappears ends on its own.
TEST(ComandosSemServidor, ACaptureWhoseSoundServerDiesEndsAndItsLevelsStop) {
    const std::string original = std::getenv("PULSE_SERVER");
    struct Restaurar {
        const std::string& valor;
        ~Restaurar() { setenv("PULSE_SERVER", valor.c_str(), 1); }
    } restaurar{original};
    auto servidor = std::make_unique<teste::ServidorSom>();
    setenv("PULSE_SERVER", servidor->endereco().c_str(), 1);
    CaptureSlot vaga;
    nucleo::CommandTable tabela;
    register_audio_commands(tabela, vaga);
    auto chamar = [&](const char* nome, const Json& args = Json::object()) { return tabela.dispatch(nome, args, {}); };
    teste::Tocador a(tom(100), "A", "org.teste.morte");
    ASSERT_TRUE(teste::esperar_ate(
        [&] { return chamar("audio_apps").value().dump().find("org.teste.morte") != std::string::npos; }));
    ASSERT_TRUE(chamar("audio_capturar", {{"bundle", "org.teste.morte"}}).ok());
    ASSERT_TRUE(teste::esperar_ate([&] {
        Json n = chamar("audio_niveis").value();
        return n.is_object() && n["bass"].get<double>() > 0.5;
    }));

    // Destroying the server object shuts the server down while the capture is still running.
    servidor.reset();  // the sound server goes away mid-capture
    // Within 3 s the slot drops the dead capture, and its levels read null.
    EXPECT_TRUE(teste::esperar_ate([&] { return chamar("audio_niveis").value().is_null(); }, 3s));
    EXPECT_TRUE(chamar("audio_atual").value().is_null());
    // Stopping afterwards is still a success, even though there is nothing left to stop.
    EXPECT_TRUE(chamar("audio_parar").ok());
}

}  // namespace
}  // namespace audio_app
