#include "comandos_midi.h"

#include "comandos/tabela_comandos.h"
#include "servico_midi.h"

namespace midi {

void registrar_comandos_midi(shell::TabelaComandos& tabela, const ServicoMidi* servico) {
    tabela.registrar("midi_entradas", {{}, false, [servico](const shell::Json&, const shell::Chamada&) {
                                           shell::Json lista = shell::Json::array();
                                           if (servico)
                                               for (const Entrada& e : servico->entradas())
                                                   lista.push_back({{"id", e.id}, {"nome", e.nome}});
                                           return shell::Resposta::sucesso(lista);
                                       }});
}

}  // namespace midi
