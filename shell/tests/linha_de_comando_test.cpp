/*
 * Tests that the informative options answer before the program starts. The version and help flags,
 * long or short and in any position, print their text and give exit code 0, while other arguments,
 * Qt's own included, give no code and print nothing.
 */
#include <shell/linha_de_comando.h>

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

struct Caso {
    std::vector<const char*> argumentos;
    std::optional<int> codigo;
    const char* trecho;  // expected in the output; empty when nothing may be printed
};

TEST(LinhaDeComando, OpcoesInformativasRespondemAntesDeSubir) {
    const std::vector<Caso> casos = {
        {{"prismotron", "--version"}, 0, "prismotron " PRISMOTRON_VERSAO "\n"},
        {{"prismotron", "-v"}, 0, "prismotron " PRISMOTRON_VERSAO "\n"},
        {{"prismotron", "--help"}, 0, "--sem-janela"},
        {{"prismotron", "--help"}, 0, "--verboso"},
        {{"prismotron", "--verboso"}, std::nullopt, ""},
        {{"prismotron", "--sem-janela", "-h"}, 0, "Uso: prismotron"},
        {{"prismotron"}, std::nullopt, ""},
        {{"prismotron", "--sem-janela"}, std::nullopt, ""},
        // Qt's own options pass through untouched
        {{"prismotron", "-platform", "offscreen"}, std::nullopt, ""},
    };
    for (const Caso& caso : casos) {
        std::ostringstream saida;
        const auto codigo = shell::responder_opcoes_informativas(static_cast<int>(caso.argumentos.size()),
                                                                 caso.argumentos.data(), saida);
        EXPECT_EQ(codigo, caso.codigo) << caso.argumentos.back();
        // A non-empty fragment only has to appear somewhere in the output, so one help text can be
        // checked for several options.
        if (*caso.trecho) EXPECT_NE(saida.str().find(caso.trecho), std::string::npos) << saida.str();
        else EXPECT_TRUE(saida.str().empty()) << saida.str();
    }
}

}  // namespace
