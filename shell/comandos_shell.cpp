/*
 * Registers the shell's commands in nucleo's CommandTable. Each entry declares its named, typed
 * arguments and a lambda that reads them and forwards to the projection, Downloads or recording
 * functions with the caller's window shell. The lambdas call at and get without checks of their
 * own, so they depend on the table having checked presence and type before run. Some entries are
 * marked async; the rest run without that flag.
 */
#include <shell/comandos_shell.h>

#include <nucleo/window_shell.h>
#include <shell/downloads.h>
#include <shell/gravacoes.h>
#include <shell/projecao.h>

namespace shell {

using nucleo::ArgumentType;
using nucleo::Call;
using nucleo::CommandTable;
using nucleo::Json;

void registrar_comandos_shell(CommandTable& tabela) {
    tabela.add("abrir_projecao",
               {.async = true, .run = [](const Json&, const Call& c) { return abrir_projecao(*c.shell); }});
    tabela.add(
        "projecao_tela_cheia",
        {.arguments = {{"cheia", ArgumentType::boolean}}, .async = true, .run = [](const Json& args, const Call& c) {
             // cheia was declared boolean, so get<bool> matches the checked type.
             return projecao_tela_cheia(*c.shell, args.at("cheia").get<bool>());
         }});
    // the desk's "Tela cheia": into full screen and back out, whatever put the projection there
    tabela.add("projecao_alternar_tela_cheia", {.async = true, .run = [](const Json&, const Call& c) {
                                                    // Always targets the projection window's label,
                                                    // whichever page made the call.
                                                    return alternar_tela_cheia(*c.shell, k_label_projecao);
                                                }});
    tabela.add("alternar_tela_cheia",
               {.run = [](const Json&, const Call& c) { return alternar_tela_cheia(*c.shell, c.window); }});
    tabela.add("salvar_em_downloads", {.arguments = {{"nome", ArgumentType::text}, {"conteudo", ArgumentType::text}},
                                       .run = [](const Json& args, const Call& c) {
                                           // get_ref reads both strings in place without copying
                                           // them; their text type was checked beforehand.
                                           return salvar_em_downloads(
                                               *c.shell, args.at("nome").get_ref<const std::string&>(),
                                               args.at("conteudo").get_ref<const std::string&>());
                                       }});
    // Takes streamed into Downloads while they record (see gravacoes.h).
    const auto texto = [](const Json& args, const char* chave) -> std::string_view {
        // The view points into args, so it is valid only for the duration of the call.
        return args.at(chave).get_ref<const std::string&>();
    };
    tabela.add("gravacao_abrir",
               {.arguments = {{"nome", ArgumentType::text}}, .run = [texto](const Json& args, const Call& c) {
                    return cmd_gravacao_abrir(*c.shell, texto(args, "nome"));
                }});
    tabela.add("gravacao_anexar", {.arguments = {{"nome", ArgumentType::text}, {"dados", ArgumentType::text}},
                                   .run = [texto](const Json& args, const Call& c) {
                                       return cmd_gravacao_anexar(*c.shell, texto(args, "nome"), texto(args, "dados"));
                                   }});
    tabela.add(
        "gravacao_escrever",
        {.arguments = {{"nome", ArgumentType::text}, {"posicao", ArgumentType::natural}, {"dados", ArgumentType::text}},
         .run = [texto](const Json& args, const Call& c) {
             // posicao was declared natural, so reading it as a 64-bit unsigned value stays in
             // range.
             return cmd_gravacao_escrever(*c.shell, texto(args, "nome"), args.at("posicao").get<std::uint64_t>(),
                                          texto(args, "dados"));
         }});
    tabela.add("gravacao_concluir", {.arguments = {{"nome", ArgumentType::text}, {"final", ArgumentType::text}},
                                     .run = [texto](const Json& args, const Call& c) {
                                         return cmd_gravacao_concluir(*c.shell, texto(args, "nome"),
                                                                      texto(args, "final"));
                                     }});
    tabela.add("gravacao_descartar",
               {.arguments = {{"nome", ArgumentType::text}}, .run = [texto](const Json& args, const Call& c) {
                    return cmd_gravacao_descartar(*c.shell, texto(args, "nome"));
                }});
}

}  // namespace shell
