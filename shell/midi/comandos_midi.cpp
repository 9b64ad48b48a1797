/*
 * Registers "midi_entradas", which answers the service's last announced input list as a JSON array
 * of id and nome.
 */
#include <shell/midi/comandos_midi.h>

#include <nucleo/command_table.h>
#include <shell/midi/servico_midi.h>

namespace midi {

void registrar_comandos_midi(nucleo::CommandTable& tabela, const ServicoMidi* servico) {
    tabela.add("midi_entradas", {{}, false, [servico](const nucleo::Json&, const nucleo::Call&) {
                                     nucleo::Json lista = nucleo::Json::array();
                                     // With no service the answer is an empty array, not an error.
                                     if (servico)
                                         for (const Entrada& e : servico->entradas())
                                             lista.push_back({{"id", e.id}, {"nome", e.nome}});
                                     return nucleo::Reply::success(lista);
                                 }});
}

}  // namespace midi
