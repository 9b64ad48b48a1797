#include "comandos_shell.h"

#include "comandos/janela_shell.h"
#include "downloads.h"
#include "gravacoes.h"
#include "projecao.h"

namespace shell {

void registrar_comandos_shell(TabelaComandos& tabela) {
    tabela.registrar("abrir_projecao", {.assincrono = true, .executar = [](const Json&, const Chamada& c) {
                                            return abrir_projecao(*c.shell);
                                        }});
    tabela.registrar("projecao_tela_cheia", {.argumentos = {{"cheia", TipoArgumento::booleano}},
                                             .assincrono = true,
                                             .executar = [](const Json& args, const Chamada& c) {
                                                 return projecao_tela_cheia(*c.shell, args.at("cheia").get<bool>());
                                             }});
    // the desk's "Tela cheia": into full screen and back out, whatever put the projection there
    tabela.registrar("projecao_alternar_tela_cheia",
                     {.assincrono = true, .executar = [](const Json&, const Chamada& c) {
                          return alternar_tela_cheia(*c.shell, k_label_projecao);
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
    // Takes streamed into Downloads while they record (see gravacoes.h).
    const auto texto = [](const Json& args, const char* chave) -> std::string_view {
        return args.at(chave).get_ref<const std::string&>();
    };
    tabela.registrar("gravacao_abrir", {.argumentos = {{"nome", TipoArgumento::texto}},
                                        .executar = [texto](const Json& args, const Chamada& c) {
                                            return cmd_gravacao_abrir(*c.shell, texto(args, "nome"));
                                        }});
    tabela.registrar("gravacao_anexar",
                     {.argumentos = {{"nome", TipoArgumento::texto}, {"dados", TipoArgumento::texto}},
                      .executar = [texto](const Json& args, const Chamada& c) {
                          return cmd_gravacao_anexar(*c.shell, texto(args, "nome"), texto(args, "dados"));
                      }});
    tabela.registrar("gravacao_escrever", {.argumentos = {{"nome", TipoArgumento::texto},
                                                          {"posicao", TipoArgumento::natural},
                                                          {"dados", TipoArgumento::texto}},
                                           .executar = [texto](const Json& args, const Chamada& c) {
                                               return cmd_gravacao_escrever(*c.shell, texto(args, "nome"),
                                                                            args.at("posicao").get<std::uint64_t>(),
                                                                            texto(args, "dados"));
                                           }});
    tabela.registrar("gravacao_concluir",
                     {.argumentos = {{"nome", TipoArgumento::texto}, {"final", TipoArgumento::texto}},
                      .executar = [texto](const Json& args, const Chamada& c) {
                          return cmd_gravacao_concluir(*c.shell, texto(args, "nome"), texto(args, "final"));
                      }});
    tabela.registrar("gravacao_descartar", {.argumentos = {{"nome", TipoArgumento::texto}},
                                            .executar = [texto](const Json& args, const Chamada& c) {
                                                return cmd_gravacao_descartar(*c.shell, texto(args, "nome"));
                                            }});
}

}  // namespace shell
