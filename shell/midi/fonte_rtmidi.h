#pragma once
// The system's MIDI inputs through RtMidi: the ALSA sequencer when the machine has one,
// otherwise a running JACK server. Neither present (no /dev/snd and no JACK): no ports, no
// error, and both are looked for again at the next scan.

#include "fonte_midi.h"

#include <memory>
#include <optional>

class RtMidiIn;

namespace midi {

class FonteRtMidi : public FonteMidi {
public:
    FonteRtMidi();
    ~FonteRtMidi() override;

    std::vector<std::string> listar() override;
    std::unique_ptr<PortaAberta> abrir(const std::string& nome, AoReceber ao_receber) override;

private:
    bool escolher_api();

    std::optional<int> api_;  // an RtMidi::Api, once one answered
    std::unique_ptr<RtMidiIn> varredor_;
};

}  // namespace midi
