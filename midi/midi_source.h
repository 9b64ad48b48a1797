#pragma once
// A system's MIDI inputs as the MIDI layer sees them: the names of the input ports offered now,
// and opening one of them for listening. One implementation sits on RtMidi (ALSA or JACK);
// tests use a fake.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace midi {

// One message's bytes; called on the backend's own thread.
using OnMessage = std::function<void(const std::uint8_t* data, std::size_t size)>;

// An open input; destroying it closes the port, and no message arrives after that.
class OpenPort {
public:
    virtual ~OpenPort() = default;
};

class MidiSource {
public:
    virtual ~MidiSource() = default;
    // Names of the input ports now; empty when the machine has no MIDI subsystem at all.
    virtual std::vector<std::string> list() = 0;
    // nullptr when the port cannot be opened (it went away meanwhile, say).
    virtual std::unique_ptr<OpenPort> open(const std::string& name, OnMessage on_message) = 0;
};

}  // namespace midi
