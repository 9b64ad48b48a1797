/*
 * Tests recording takes written in pieces to a ".part" file in the Downloads folder: opening,
 * appending and overwriting base64 chunks, concluding under a final name, discarding, and naming
 * takes still open at the end. It also checks the name filter and the strict base64 decoder.
 */
#include <shell/gravacoes.h>
#include <shell/tests/pasta_temporaria.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace shell {
namespace {

namespace fs = std::filesystem;

using teste::ler;
class Gravacoes : public teste::PastaDeDownloadsTemporaria {};

TEST(NomeDeGravacao, OnlyWebmFileNamesInsideTheFolder) {
    // Traversal is cut to the last component, as in "../../tmp/a.webm", but a name that is only
    // the extension, or does not end in ".webm", is refused.
    const std::vector<std::pair<std::string, std::optional<std::string>>> casos = {
        {"take.webm", "take.webm"},
        {"../../home/x/.bashrc", std::nullopt},
        {"../../tmp/a.webm", "a.webm"},
        {".webm", std::nullopt},
        {"a.webm/", "a.webm"},
        {"a.webm.part", std::nullopt},
        {"", std::nullopt},
        {"..", std::nullopt},
        {"Gravação 21:04:05.webm", "Gravação 21:04:05.webm"},
    };
    for (const auto& [nome, esperado] : casos) EXPECT_EQ(nome_de_gravacao(nome), esperado) << "'" << nome << "'";
}

TEST(DeBase64, DecodesStrictlyWithPadding) {
    // Input must come in groups of four characters with padding, so "YQ" fails, as does any
    // character outside the alphabet; decoded bytes may include zero.
    const std::vector<std::pair<std::string, std::optional<std::string>>> casos = {
        {"", ""},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
        {"AP8A", std::string("\0\xff\0", 3)},
        {"YQ", std::nullopt},
        {"Y$==", std::nullopt},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(de_base64(texto), esperado) << "'" << texto << "'";
}

TEST_F(Gravacoes, ATakeIsAppendedPatchedAndRenamed) {
    nucleo::Reply aberta = cmd_gravacao_abrir(janelas, "t.webm");
    ASSERT_TRUE(aberta.ok()) << aberta.error();
    EXPECT_EQ(aberta.value(), (pasta / "t.webm.part").string());
    // Each append answers the new length: 3 after "abc", then 6 after "def".
    EXPECT_EQ(cmd_gravacao_anexar(janelas, "t.webm", "YWJj").value(), 3);       // abc
    EXPECT_EQ(cmd_gravacao_anexar(janelas, "t.webm", "ZGVm").value(), 6);       // def
    // Writing at an offset overwrites in place and answers the length, which grows only past the
    // end: at 1 it stays 6, at 6 it becomes 7, and offset 9 past length 7 is refused.
    EXPECT_EQ(cmd_gravacao_escrever(janelas, "t.webm", 1, "WFk=").value(), 6);  // XY over bc
    EXPECT_EQ(cmd_gravacao_escrever(janelas, "t.webm", 6, "Wg==").value(), 7);  // Z at the end
    EXPECT_EQ(cmd_gravacao_escrever(janelas, "t.webm", 9, "Wg==").error(), "posição além do fim da gravação");
    EXPECT_EQ(ler(pasta / "t.webm.part"), "aXYdefZ");

    // The final name is cut to its last component, so "../Gravação 1.webm" lands in the folder and
    // no ".part" file remains.
    nucleo::Reply concluida = cmd_gravacao_concluir(janelas, "t.webm", "../Gravação 1.webm");
    ASSERT_TRUE(concluida.ok()) << concluida.error();
    EXPECT_EQ(concluida.value(), (pasta / "Gravação 1.webm").string());
    EXPECT_EQ(arquivos(), std::vector<std::string>{"Gravação 1.webm"});

    // a second take ending under the same name does not replace the first
    ASSERT_TRUE(cmd_gravacao_abrir(janelas, "u.webm").ok());
    // A final name already taken gets " (2)" before the extension instead of replacing the earlier
    // file.
    EXPECT_EQ(cmd_gravacao_concluir(janelas, "u.webm", "Gravação 1.webm").value(),
              (pasta / "Gravação 1 (2).webm").string());
    EXPECT_EQ(ler(pasta / "Gravação 1.webm"), "aXYdefZ");
    EXPECT_EQ(cmd_gravacao_descartar(janelas, "Gravação 1 (2).webm").value(), true);
    EXPECT_EQ(cmd_gravacao_descartar(janelas, "Gravação 1.webm").value(), true);
    EXPECT_TRUE(arquivos().empty());
}

TEST_F(Gravacoes, RefusalsWriteNothing) {
    // Four characters over the chunk limit; the size error is answered even though this take was
    // never opened.
    const std::string grande(k_max_pedaco_base64 + 4, 'A');
    struct Caso {
        nucleo::Reply resposta;
        std::string erro;
    };
    const std::vector<Caso> casos = {
        {cmd_gravacao_abrir(janelas, "../.bashrc"), "nome de arquivo inválido"},
        {cmd_gravacao_anexar(janelas, "x.webm", "YWJj"), "No such file or directory (os error 2)"},  // never opened
        {cmd_gravacao_anexar(janelas, "x.webm", grande), "pedaço de gravação grande demais"},
        {cmd_gravacao_anexar(janelas, "x.webm", "não é base64"), "dados de gravação inválidos"},
        {cmd_gravacao_concluir(janelas, "x.webm", "x.sh"), "nome de arquivo inválido"},
    };
    for (const auto& c : casos) {
        EXPECT_FALSE(c.resposta.ok());
        EXPECT_EQ(c.resposta.error(), c.erro);
    }
    EXPECT_TRUE(arquivos().empty());
}

// The time in the name has no colons: FAT and exFAT sticks refuse them.
TEST_F(Gravacoes, TakesLeftOpenAtTheEndGetATakesName) {
    (void)concluir_gravacoes_abertas();  // none left by earlier tests in this process
    ASSERT_TRUE(cmd_gravacao_abrir(janelas, "aberta.webm").ok());
    ASSERT_TRUE(cmd_gravacao_anexar(janelas, "aberta.webm", "YWJj").ok());
    ASSERT_TRUE(cmd_gravacao_abrir(janelas, "concluida.webm").ok());
    ASSERT_TRUE(cmd_gravacao_concluir(janelas, "concluida.webm", "Gravação 1.webm").ok());
    ASSERT_TRUE(cmd_gravacao_abrir(janelas, "descartada.webm").ok());
    ASSERT_TRUE(cmd_gravacao_descartar(janelas, "descartada.webm").ok());

    // Only the take still open is written out, under a time-based name with dashes; concluded and
    // discarded takes are left alone.
    const std::vector<fs::path> escritos = concluir_gravacoes_abertas();
    ASSERT_EQ(escritos.size(), 1u);
    EXPECT_EQ(escritos[0].parent_path(), pasta);
    EXPECT_TRUE(
        std::regex_match(escritos[0].filename().string(), std::regex("Gravação [0-9]{2}-[0-9]{2}-[0-9]{2}\\.webm")))
        << escritos[0];
    EXPECT_EQ(ler(escritos[0]), "abc");
    // the concluded take stays as it was, the discarded one is not brought back, no ".part" is left
    std::vector<std::string> esperados{"Gravação 1.webm", escritos[0].filename().string()};
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(arquivos(), esperados);
    // A second run finds nothing, so concluding the open takes also clears them.
    EXPECT_TRUE(concluir_gravacoes_abertas().empty());
}

}  // namespace
}  // namespace shell
