#pragma once
// Where a library sends events to the pages: the stage server's state, MIDI ports and
// messages. The window shell is one; tests use a recorder. The libraries below the shell see
// only this, never the windows.

#include <string>

namespace nucleo {

class EventEmitter {
public:
    virtual ~EventEmitter() = default;
    // Delivers an event to every open page; json_payload is JSON text. An event carries the
    // latest state: one not yet delivered may be replaced by a newer one of the same name.
    virtual void emit_event(const std::string& event, const std::string& json_payload) = 0;
};

}  // namespace nucleo
