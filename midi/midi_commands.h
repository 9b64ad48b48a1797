#pragma once
// The MIDI command: "midi_entradas" answers the connected inputs as [{ id, nome }], so a page
// that starts listening learns what is already plugged in.

namespace nucleo {
class CommandTable;
}

namespace midi {

class MidiService;

// service may be null (no MIDI layer): the list is then empty.
void register_midi_commands(nucleo::CommandTable& table, const MidiService* service);

}  // namespace midi
