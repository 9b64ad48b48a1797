#include "comandos_shell.h"

#include "comandos/janela_shell.h"
#include "downloads.h"
#include "projecao.h"

namespace shell {

void registrar_comandos_shell(TabelaComandos& tabela) {
    tabela.registrar("abrir_projecao", {.assincrono = true, .executar = [](const Json&, const Chamada& c) {
                                            return abrir_projecao(*c.shell);
                                        }});
    tabela.registrar("projecao_tela_cheia",
                     {.argumentos = {{"cheia", TipoArgumento::booleano}},
                      .assincrono = true,
                      .executar = [](const Json& args, const Chamada& c) {
                          return projecao_tela_cheia(*c.shell, args.at("cheia").get<bool>());
                      }});
    tabela.registrar("alternar_tela_cheia", {.executar = [](const Json&, const Chamada& c) {
                                                 return alternar_tela_cheia(*c.shell, c.janela);
                                             }});
    tabela.registrar("salvar_em_downloads",
                     {.argumentos = {{"nome", TipoArgumento::texto}, {"conteudo", TipoArgumento::texto}},
                      .executar = [](const Json& args, const Chamada& c) {
                          return salvar_em_downloads(*c.shell, args.at("nome").get_ref<const std::string&>(),
                                                     args.at("conteudo").get_ref<const std::string&>());
                      }});
}

}  // namespace shell
