#pragma once
// The managed application state: made once before the window shell starts and shared by
// reference with every command until the process ends.

#include <audio_app/audio_commands.h>
#include <midi/midi_service.h>
#include <palco/servidor.h>

#include <memory>

namespace shell {

struct Estado {
    // The running stage server; absent when it did not start.
    std::unique_ptr<palco::StageHandle> palco;
    // The application-audio capture slot; its running capture stops when the state goes away.
    audio_app::CaptureSlot captura;
    // MIDI input for the pages (the window's engine has none); started once the windows exist.
    std::unique_ptr<midi::MidiService> midi;
};

}  // namespace shell
