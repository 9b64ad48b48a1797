#include "comandos/tabela_comandos.h"
#include "comandos_palco.h"
#include "comandos_shell.h"
#include "janela_shell_falsa.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

class Despacho : public ::testing::Test {
protected:
    Despacho() {
        registrar_comandos_shell(tabela);
        palco::registrar_comandos_palco(tabela);
    }
    Resposta chamar(std::string_view nome, const Json& args = Json::object(), std::string janela = "main") {
        return tabela.despachar(nome, args, Chamada{std::move(janela), &janelas});
    }
    TabelaComandos tabela;
    teste::JanelaShellFalsa janelas;
};

TEST_F(Despacho, RefusesBeforeRunningWhenNameOrArgumentsAreWrong) {
    struct Caso {
        std::string comando;
        Json args;
        std::string erro;
    };
    const std::vector<Caso> casos = {
        {"abrir_Projecao", Json::object(), "comando desconhecido: abrir_Projecao"},
        {"", Json::object(), "comando desconhecido: "},
        {"projecao_tela_cheia", Json::object(), "argumento ausente em projecao_tela_cheia: cheia"},
        {"projecao_tela_cheia",
         {{"cheia", "sim"}},
         "argumento inválido em projecao_tela_cheia: cheia deve ser booleano"},
        {"projecao_tela_cheia", {{"cheia", 1}}, "argumento inválido em projecao_tela_cheia: cheia deve ser booleano"},
        {"salvar_em_downloads", {{"nome", "a.txt"}}, "argumento ausente em salvar_em_downloads: conteudo"},
        {"salvar_em_downloads",
         {{"nome", 3}, {"conteudo", "x"}},
         "argumento inválido em salvar_em_downloads: nome deve ser texto"},
        {"estado_remoto_gravar",
         {{"patch", Json::array()}},
         "argumento inválido em estado_remoto_gravar: patch deve ser objeto JSON"},
        {"info_palco", Json::array({1}), "argumentos inválidos para info_palco: esperado um objeto JSON"},
    };
    janelas.downloads = ::testing::TempDir();
    for (const auto& c : casos) {
        Resposta r = chamar(c.comando, c.args);
        EXPECT_FALSE(r.ok()) << c.comando;
        EXPECT_EQ(r.erro(), c.erro) << c.comando;
    }
    // nothing ran: no window was made, nothing was saved
    EXPECT_TRUE(janelas.janelas.empty());
}

TEST_F(Despacho, ExtraArgumentsAndNullArgumentsAreAccepted) {
    EXPECT_TRUE(chamar("info_palco", nullptr).ok());
    EXPECT_TRUE(chamar("abrir_projecao", {{"extra", 1}}).ok());
}

TEST_F(Despacho, StageCommandsAnswerTheirInactiveFormsWithoutAServer) {
    Resposta info = chamar("info_palco");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.valor().dump(), R"({"ativo":false,"chave":"","endereco":"","porta":0,"qr":""})");
    EXPECT_TRUE(chamar("estado_remoto").valor().is_null());
    Resposta gravar = chamar("estado_remoto_gravar", {{"patch", {{"preset", "waves"}}}});
    ASSERT_TRUE(gravar.ok());
    EXPECT_TRUE(gravar.valor().is_null());
}

TEST_F(Despacho, OnlyTheProjectionCommandsRunOnTheWorkerPool) {
    for (const char* nome : {"abrir_projecao", "projecao_tela_cheia"}) EXPECT_TRUE(tabela.procurar(nome)->assincrono);
    for (const char* nome :
         {"alternar_tela_cheia", "salvar_em_downloads", "info_palco", "estado_remoto", "estado_remoto_gravar"})
        EXPECT_FALSE(tabela.procurar(nome)->assincrono) << nome;
}

TEST_F(Despacho, ACommandThatThrowsAnswersItsText) {
    tabela.registrar(
        "explode", {.executar = [](const Json&, const Chamada&) -> Resposta { throw std::runtime_error("quebrou"); }});
    Resposta r = chamar("explode");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.erro(), "quebrou");
}

}  // namespace
}  // namespace shell
