// The MIDI service with a backend in memory: which inputs are announced and when, the order of
// messages around an announcement, and the bound on what waits for the GUI thread.

#include <shell/midi/fonte_rtmidi.h>
#include <shell/midi/servico_midi.h>
#include <shell/midi/tests/fonte_falsa.h>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace midi {
namespace {

using nlohmann::json;

// The service started with a GUI thread the test runs by hand.
struct Banco {
    std::shared_ptr<FonteFalsa::Estado> fonte = std::make_shared<FonteFalsa::Estado>();
    std::vector<std::function<void()>> gui;
    std::vector<std::pair<std::string, json>> eventos;
    std::function<void()> ao_emitir;  // runs inside each emission, as a message arriving then would
    ServicoMidi servico{std::make_unique<FonteFalsa>(fonte)};

    Banco() {
        servico.iniciar(
            [this](const std::string& e, const std::string& j) {
                eventos.emplace_back(e, json::parse(j));
                if (auto f = std::exchange(ao_emitir, nullptr)) f();
            },
            [this](std::function<void()> f) { gui.push_back(std::move(f)); }, /*varrer_sozinho=*/false);
    }
    void portas(std::vector<std::string> p) {
        std::lock_guard l(fonte->m);
        fonte->portas = std::move(p);
    }
    // Runs what the GUI thread has waiting; answers the events it emitted.
    std::vector<std::pair<std::string, json>> rodar_gui() {
        auto tarefas = std::move(gui);
        gui.clear();
        for (auto& t : tarefas) t();
        return std::exchange(eventos, {});
    }
};

json lista(std::initializer_list<std::pair<const char*, const char*>> entradas) {
    json j = json::array();
    for (auto [id, nome] : entradas) j.push_back({{"id", id}, {"nome", nome}});
    return j;
}

TEST(ServicoMidi, AnnouncesInputsAsTheyComeAndGoLeavingTheLoopbackOut) {
    Banco b;
    const std::string k = "nanoKONTROL2:nanoKONTROL2 MIDI 1 20:0";
    struct Passo {
        std::vector<std::string> portas;
        std::set<std::string> recusar;
        std::optional<json> anunciado;  // none: nothing is emitted
    };
    const std::vector<Passo> passos = {
        {{"Midi Through:Midi Through Port-0 14:0", k}, {}, lista({{k.c_str(), "nanoKONTROL2:nanoKONTROL2 MIDI 1"}})},
        {{"Midi Through:Midi Through Port-0 14:0", k}, {}, std::nullopt},
        {{k, "pads:saida"}, {"pads:saida"}, std::nullopt},  // could not open: not counted
        {{k, "pads:saida"}, {}, lista({{k.c_str(), "nanoKONTROL2:nanoKONTROL2 MIDI 1"}, {"pads:saida", "pads:saida"}})},
        {{"pads:saida"}, {}, lista({{"pads:saida", "pads:saida"}})},
        {{}, {}, json::array()},
    };
    for (std::size_t i = 0; i < passos.size(); ++i) {
        const Passo& p = passos[i];
        b.portas(p.portas);
        {
            std::lock_guard l(b.fonte->m);
            b.fonte->recusar = p.recusar;
        }
        b.servico.varrer();
        auto ev = b.rodar_gui();
        if (!p.anunciado) {
            EXPECT_TRUE(ev.empty()) << "step " << i;
            continue;
        }
        ASSERT_EQ(ev.size(), 1u) << "step " << i;
        EXPECT_EQ(ev[0].first, "midi:entradas");
        EXPECT_EQ(ev[0].second, *p.anunciado) << "step " << i;
        EXPECT_EQ(b.servico.entradas().size(), p.anunciado->size());
    }
    std::lock_guard l(b.fonte->m);
    EXPECT_TRUE(b.fonte->abertas.empty());  // unplugged ports are closed
}

TEST(ServicoMidi, DeliversMessagesInOrderInOneBatchPerTurnOfTheGuiThread) {
    Banco b;
    b.portas({"a:out", "b:out"});
    b.servico.varrer();
    b.rodar_gui();
    FonteFalsa::tocar(*b.fonte, "a:out", {0xB0, 7, 10});
    FonteFalsa::tocar(*b.fonte, "b:out", {0x90, 36, 100});
    FonteFalsa::tocar(*b.fonte, "a:out", {0xC0, 5});
    EXPECT_EQ(b.gui.size(), 1u);  // one delivery waits, however many messages
    auto ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].first, "midi:mensagens");
    EXPECT_EQ(ev[0].second, json::parse(R"([{"porta":"a:out","dados":[176,7,10]},{"porta":"b:out","dados":[144,36,100]},
                                              {"porta":"a:out","dados":[192,5]}])"));
    // a message arriving while a batch goes out is posted behind it, not beside it: the window
    // shell keeps only the latest waiting event of a name
    b.ao_emitir = [&] { FonteFalsa::tocar(*b.fonte, "a:out", {0xB0, 7, 12}); };
    FonteFalsa::tocar(*b.fonte, "a:out", {0xB0, 7, 11});
    ASSERT_EQ(b.gui.size(), 1u);
    auto tarefa = std::move(b.gui[0]);
    b.gui.clear();
    tarefa();
    EXPECT_EQ(b.gui.size(), 1u);
    ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].second[0]["dados"][2], 11);
    EXPECT_EQ(ev[1].second[0]["dados"][2], 12);
}

TEST(ServicoMidi, MessagesOfANewPortFollowItsAnnouncement) {
    Banco b;
    b.fonte->ao_abrir = {0xB0, 1, 99};  // sent before the scan has announced the port
    b.portas({"a:out"});
    b.servico.varrer();
    auto ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].first, "midi:entradas");
    EXPECT_EQ(ev[1].second, json::parse(R"([{"porta":"a:out","dados":[176,1,99]}])"));
}

TEST(ServicoMidi, ABurstWaitingForABusyGuiIsBoundedAndEndsOnItsLastValue) {
    Banco b;
    b.portas({"a:out"});
    b.servico.varrer();
    b.rodar_gui();
    const std::size_t n = ServicoMidi::k_max_fila + 100;
    for (std::size_t i = 0; i < n; ++i)
        FonteFalsa::tocar(*b.fonte, "a:out", {0xB0, 7, static_cast<std::uint8_t>(i % 128)});
    EXPECT_EQ(b.gui.size(), 1u);
    auto ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 1u);
    const json& lote = ev[0].second;
    EXPECT_EQ(lote.size(), ServicoMidi::k_max_fila);
    EXPECT_EQ(lote.back()["dados"][2], (n - 1) % 128);
    EXPECT_EQ(b.servico.descartadas(), 100u);
}

TEST(FonteRtMidi, WithoutAlsaSequencerOrJackListsNothingAndSaysNothing) {
    if (::access("/dev/snd/seq", F_OK) == 0 || std::getenv("JACK_DEFAULT_SERVER"))
        GTEST_SKIP() << "checks a machine without MIDI: this one has an ALSA sequencer or a JACK server";
    FonteRtMidi fonte;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto a = fonte.listar();
    const auto b = fonte.listar();  // looked for again at every scan
    const std::string saida = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(saida, "");
}

}  // namespace
}  // namespace midi
