#include "comandos_palco.h"

namespace palco {

shell::Json info_palco_inativo() {
    return shell::Json{{"ativo", false}, {"chave", ""}, {"endereco", ""}, {"porta", 0}, {"qr", ""}};
}

void registrar_comandos_palco(shell::TabelaComandos& tabela) {
    tabela.registrar("info_palco", {.executar = [](const shell::Json&, const shell::Chamada&) {
                                        return shell::Resposta::sucesso(info_palco_inativo());
                                    }});
    tabela.registrar("estado_remoto", {.executar = [](const shell::Json&, const shell::Chamada&) {
                                           return shell::Resposta::sucesso(nullptr);
                                       }});
    tabela.registrar("estado_remoto_gravar",
                     {.argumentos = {{"patch", shell::TipoArgumento::objeto}},
                      .executar = [](const shell::Json&, const shell::Chamada&) {
                          return shell::Resposta::sucesso(nullptr);
                      }});
}

}  // namespace palco
