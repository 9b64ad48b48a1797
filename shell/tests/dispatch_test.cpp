/*
 * Tests the command table with the shell and stage commands registered, calling through a fixture
 * that dispatches by name with the in-memory window shell. It checks that bad names and arguments
 * are refused with their texts before any command runs, and that extra or null arguments pass. It
 * also covers how stage commands answer with no server, which commands are marked async, and that
 * a thrown exception becomes the error reply.
 */
#include <nucleo/command_table.h>
#include <palco/comandos_palco.h>
#include <shell/comandos_shell.h>
#include <shell/tests/fake_window_shell.h>

#include <gtest/gtest.h>

namespace shell {

using nucleo::Call;
using nucleo::CommandTable;
using nucleo::Json;
using nucleo::Reply;
namespace {

class Despacho : public ::testing::Test {
protected:
    Despacho() {
        registrar_comandos_shell(tabela);
        palco::registrar_comandos_palco(tabela);
    }
    // Each call defaults to an empty argument object and the label "main", so commands see a
    // calling window even though none was created.
    Reply chamar(std::string_view nome, const Json& args = Json::object(), std::string janela = "main") {
        return tabela.dispatch(nome, args, Call{std::move(janela), &janelas});
    }
    CommandTable tabela;
    teste::FakeWindowShell janelas;
};

TEST_F(Despacho, RefusesBeforeRunningWhenNameOrArgumentsAreWrong) {
    struct Caso {
        std::string comando;
        Json args;
        std::string erro;
    };
    // Names are matched exactly, so a different capital letter or an empty name is unknown; a
    // wrong JSON type, text or number where a boolean is wanted, is refused just like a missing
    // key.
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
        Reply r = chamar(c.comando, c.args);
        EXPECT_FALSE(r.ok()) << c.comando;
        EXPECT_EQ(r.error(), c.erro) << c.comando;
    }
    // nothing ran: no window was made, nothing was saved
    EXPECT_TRUE(janelas.janelas.empty());
}

TEST_F(Despacho, ExtraArgumentsAndNullArgumentsAreAccepted) {
    // A null argument value is accepted as an empty object would be, and keys a command does not
    // name are ignored.
    EXPECT_TRUE(chamar("info_palco", nullptr).ok());
    EXPECT_TRUE(chamar("abrir_projecao", {{"extra", 1}}).ok());
}

TEST_F(Despacho, StageCommandsAnswerTheirInactiveFormsWithoutAServer) {
    Reply info = chamar("info_palco");
    ASSERT_TRUE(info.ok());
    // With no server the info reply has ativo false, empty texts and port zero; its keys appear in
    // alphabetical order in the dumped text.
    EXPECT_EQ(info.value().dump(), R"({"ativo":false,"chave":"","endereco":"","porta":0,"qr":""})");
    EXPECT_TRUE(chamar("estado_remoto").value().is_null());
    Reply gravar = chamar("estado_remoto_gravar", {{"patch", {{"preset", "waves"}}}});
    ASSERT_TRUE(gravar.ok());
    EXPECT_TRUE(gravar.value().is_null());
}

TEST_F(Despacho, OnlyTheProjectionCommandsRunOnTheWorkerPool) {
    // Only the two projection commands are expected to be async; every other listed shell or stage
    // command must not be.
    for (const char* nome : {"abrir_projecao", "projecao_tela_cheia"}) EXPECT_TRUE(tabela.find(nome)->async);
    for (const char* nome :
         {"alternar_tela_cheia", "salvar_em_downloads", "info_palco", "estado_remoto", "estado_remoto_gravar"})
        EXPECT_FALSE(tabela.find(nome)->async) << nome;
}

TEST_F(Despacho, ACommandThatThrowsAnswersItsText) {
    tabela.add("explode", {.run = [](const Json&, const Call&) -> Reply { throw std::runtime_error("quebrou"); }});
    Reply r = chamar("explode");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "quebrou");
}

}  // namespace
}  // namespace shell
