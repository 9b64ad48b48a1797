// The MIDI service with a backend in memory: which inputs are announced and when, the order of
// messages around an announcement, and the bound on what waits for the GUI thread.

#include <midi/midi_service.h>
#include <midi/rtmidi_source.h>
#include <midi/tests/fake_midi_source.h>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace midi {
namespace {

using nlohmann::json;

// The service started with a GUI thread the test runs by hand.
struct Banco {
    std::shared_ptr<FakeMidiSource::State> source = std::make_shared<FakeMidiSource::State>();
    std::vector<std::function<void()>> gui;
    std::vector<std::pair<std::string, json>> eventos;
    std::function<void()> ao_emitir;  // runs inside each emission, as a message arriving then would
    MidiService service{std::make_unique<FakeMidiSource>(source)};

    Banco() {
        service.start(
            [this](const std::string& e, const std::string& j) {
                eventos.emplace_back(e, json::parse(j));
                if (auto f = std::exchange(ao_emitir, nullptr)) f();
            },
            [this](std::function<void()> f) { gui.push_back(std::move(f)); }, /*scan_by_itself=*/false);
    }
    void ports(std::vector<std::string> p) {
        std::lock_guard l(source->m);
        source->ports = std::move(p);
    }
    // Runs what the GUI thread has waiting; answers the events it emitted.
    std::vector<std::pair<std::string, json>> rodar_gui() {
        auto tarefas = std::move(gui);
        gui.clear();
        for (auto& t : tarefas) t();
        return std::exchange(eventos, {});
    }
};

json list(std::initializer_list<std::pair<const char*, const char*>> inputs) {
    json j = json::array();
    for (auto [id, name] : inputs) j.push_back({{"id", id}, {"nome", name}});
    return j;
}

TEST(MidiService, AnnouncesInputsAsTheyComeAndGoLeavingTheLoopbackOut) {
    Banco b;
    const std::string k = "nanoKONTROL2:nanoKONTROL2 MIDI 1 20:0";
    struct Passo {
        std::vector<std::string> ports;
        std::set<std::string> refuse;
        std::optional<json> anunciado;  // none: nothing is emitted
    };
    const std::vector<Passo> passos = {
        {{"Midi Through:Midi Through Port-0 14:0", k}, {}, list({{k.c_str(), "nanoKONTROL2:nanoKONTROL2 MIDI 1"}})},
        {{"Midi Through:Midi Through Port-0 14:0", k}, {}, std::nullopt},
        {{k, "pads:saida"}, {"pads:saida"}, std::nullopt},  // could not open: not counted
        {{k, "pads:saida"}, {}, list({{k.c_str(), "nanoKONTROL2:nanoKONTROL2 MIDI 1"}, {"pads:saida", "pads:saida"}})},
        {{"pads:saida"}, {}, list({{"pads:saida", "pads:saida"}})},
        {{}, {}, json::array()},
    };
    for (std::size_t i = 0; i < passos.size(); ++i) {
        const Passo& p = passos[i];
        b.ports(p.ports);
        {
            std::lock_guard l(b.source->m);
            b.source->refuse = p.refuse;
        }
        b.service.scan();
        auto ev = b.rodar_gui();
        if (!p.anunciado) {
            EXPECT_TRUE(ev.empty()) << "step " << i;
            continue;
        }
        ASSERT_EQ(ev.size(), 1u) << "step " << i;
        EXPECT_EQ(ev[0].first, "midi:entradas");
        EXPECT_EQ(ev[0].second, *p.anunciado) << "step " << i;
        EXPECT_EQ(b.service.inputs().size(), p.anunciado->size());
    }
    std::lock_guard l(b.source->m);
    EXPECT_TRUE(b.source->open.empty());  // unplugged ports are closed
}

TEST(MidiService, DeliversMessagesInOrderInOneBatchPerTurnOfTheGuiThread) {
    Banco b;
    b.ports({"a:out", "b:out"});
    b.service.scan();
    b.rodar_gui();
    FakeMidiSource::play(*b.source, "a:out", {0xB0, 7, 10});
    FakeMidiSource::play(*b.source, "b:out", {0x90, 36, 100});
    FakeMidiSource::play(*b.source, "a:out", {0xC0, 5});
    EXPECT_EQ(b.gui.size(), 1u);  // one delivery waits, however many messages
    auto ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].first, "midi:mensagens");
    EXPECT_EQ(ev[0].second, json::parse(R"([{"porta":"a:out","dados":[176,7,10]},{"porta":"b:out","dados":[144,36,100]},
                                              {"porta":"a:out","dados":[192,5]}])"));
    // a message arriving while a batch goes out is posted behind it, not beside it: the window
    // shell keeps only the latest waiting event of a name
    b.ao_emitir = [&] { FakeMidiSource::play(*b.source, "a:out", {0xB0, 7, 12}); };
    FakeMidiSource::play(*b.source, "a:out", {0xB0, 7, 11});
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

TEST(MidiService, MessagesOfANewPortFollowItsAnnouncement) {
    Banco b;
    b.source->on_open = {0xB0, 1, 99};  // sent before the scan has announced the port
    b.ports({"a:out"});
    b.service.scan();
    auto ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].first, "midi:entradas");
    EXPECT_EQ(ev[1].second, json::parse(R"([{"porta":"a:out","dados":[176,1,99]}])"));
}

TEST(MidiService, ABurstWaitingForABusyGuiIsBoundedAndEndsOnItsLastValue) {
    Banco b;
    b.ports({"a:out"});
    b.service.scan();
    b.rodar_gui();
    const std::size_t n = MidiService::k_max_queue + 100;
    for (std::size_t i = 0; i < n; ++i)
        FakeMidiSource::play(*b.source, "a:out", {0xB0, 7, static_cast<std::uint8_t>(i % 128)});
    EXPECT_EQ(b.gui.size(), 1u);
    auto ev = b.rodar_gui();
    ASSERT_EQ(ev.size(), 1u);
    const json& batch = ev[0].second;
    EXPECT_EQ(batch.size(), MidiService::k_max_queue);
    EXPECT_EQ(batch.back()["dados"][2], (n - 1) % 128);
    EXPECT_EQ(b.service.dropped(), 100u);
}

TEST(RtMidiSource, WithoutAlsaSequencerOrJackListsNothingAndSaysNothing) {
    if (::access("/dev/snd/seq", F_OK) == 0 || std::getenv("JACK_DEFAULT_SERVER"))
        GTEST_SKIP() << "checks a machine without MIDI: this one has an ALSA sequencer or a JACK server";
    RtMidiSource source;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto a = source.list();
    const auto b = source.list();  // looked for again at every scan
    const std::string saida = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(saida, "");
}

}  // namespace
}  // namespace midi
