#pragma once
// The MIDI command: "midi_entradas" answers the connected inputs as [{ id, nome }], so a page
// that starts listening learns what is already plugged in.

namespace nucleo {
class CommandTable;
}

namespace midi {

class ServicoMidi;

// servico may be null (no MIDI layer): the list is then empty.
void registrar_comandos_midi(nucleo::CommandTable& tabela, const ServicoMidi* servico);

}  // namespace midi
