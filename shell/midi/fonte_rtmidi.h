#pragma once
// The system's MIDI inputs through RtMidi: the ALSA sequencer when the machine has one,
// otherwise a running JACK server. Neither present (no /dev/snd and no JACK): no ports, no
// error, and both are looked for again at the next scan. A JACK server that goes away is
// noticed, and the next scan looks for one again, so a restarted server is picked up.

#include <shell/midi/fonte_midi.h>

#include <atomic>
#include <memory>
#include <optional>

class RtMidiIn;
// JACK's own name for its client handle (jack_client_t), declared here so this header needs no
// JACK include
struct _jack_client;  // NOLINT(bugprone-reserved-identifier)

namespace midi {

class FonteRtMidi : public FonteMidi {
public:
    FonteRtMidi();
    ~FonteRtMidi() override;

    std::vector<std::string> listar() override;
    std::unique_ptr<PortaAberta> abrir(const std::string& nome, AoReceber ao_receber) override;

private:
    bool escolher_api();
    void vigiar_jack();
    void esquecer_api();

    std::optional<int> api_;  // an RtMidi::Api, once one answered
    std::unique_ptr<RtMidiIn> varredor_;
    // With JACK: a client of our own whose shutdown callback says the server went away.
    _jack_client* vigia_ = nullptr;
    std::atomic<bool> jack_caiu_{false};
};

}  // namespace midi
