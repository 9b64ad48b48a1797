/*
 * Answers the informative command-line options before the program starts and checks whether
 * another option was given. Both look at every argument after the program name, comparing whole
 * strings.
 */
#include <shell/linha_de_comando.h>

#include <string_view>

#ifndef PRISMOTRON_VERSAO
#error "PRISMOTRON_VERSAO comes from the build"
#endif

namespace shell {

namespace {

constexpr std::string_view k_uso =
    "Uso: prismotron [opções]\n"
    "\n"
    "Sintetizador visual para shows ao vivo: a mesa do operador, a janela de projeção e o\n"
    "servidor de palco para os celulares da rede local.\n"
    "\n"
    "Opções:\n"
    "  --sem-janela   sobe só o servidor de palco, sem janelas (máquina sem tela);\n"
    "                 termina com SIGINT ou SIGTERM\n"
    "  --verboso      registra também as linhas de rotina do servidor de palco (leituras e\n"
    "                 publicações da mesa); sem ela, só erros e mudanças de estado\n"
    "  --version      mostra a versão e sai\n"
    "  --help         mostra esta ajuda e sai\n";

}  // namespace

// Scans in argument order and answers the first informative option it finds, so "--verboso --help"
// prints the usage and answers 0.
std::optional<int> responder_opcoes_informativas(int argc, const char* const* argv, std::ostream& saida) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view opcao = argv[i];
        if (opcao == "--version" || opcao == "-v") {
            saida << "prismotron " << PRISMOTRON_VERSAO << '\n';
            return 0;
        }
        if (opcao == "--help" || opcao == "-h") {
            saida << k_uso;
            return 0;
        }
    }
    return std::nullopt;
}

// The whole argument must match, so "--verboso=1" does not count as "--verboso".
bool tem_opcao(int argc, const char* const* argv, std::string_view opcao) {
    for (int i = 1; i < argc; ++i)
        if (opcao == argv[i]) return true;
    return false;
}

}  // namespace shell
