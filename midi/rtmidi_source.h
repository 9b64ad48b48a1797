#pragma once
// The system's MIDI inputs through RtMidi: the ALSA sequencer when the machine has one,
// otherwise a running JACK server. Neither present (no /dev/snd and no JACK): no ports, no
// error, and both are looked for again at the next scan. A JACK server that goes away is
// noticed, and the next scan looks for one again, so a restarted server is picked up.

#include <midi/midi_source.h>

#include <atomic>
#include <memory>
#include <optional>

class RtMidiIn;
// JACK's own name for its client handle (jack_client_t), declared here so this header needs no
// JACK include
struct _jack_client;  // NOLINT(bugprone-reserved-identifier)

namespace midi {

class RtMidiSource : public MidiSource {
public:
    RtMidiSource();
    ~RtMidiSource() override;

    std::vector<std::string> list() override;
    std::unique_ptr<OpenPort> open(const std::string& name, OnMessage on_message) override;

private:
    bool choose_api();
    void watch_jack();
    void forget_api();

    std::optional<int> api_;  // an RtMidi::Api, once one answered
    std::unique_ptr<RtMidiIn> scanner_;
    // With JACK: a client of our own whose shutdown callback says the server went away.
    _jack_client* watcher_ = nullptr;
    std::atomic<bool> jack_gone_{false};
};

}  // namespace midi
