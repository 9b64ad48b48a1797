/*
 * Tests the Downloads saving helpers against a fresh temporary folder. nome_final reduces a
 * requested name to its last ordinary path component or refuses it, and salvar_em_downloads writes
 * the bytes there, answering the full path or the error text.
 */
#include <shell/downloads.h>
#include <shell/tests/pasta_temporaria.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace shell {

using nucleo::Reply;
namespace {

namespace fs = std::filesystem;

using teste::ler;
class Downloads : public teste::PastaDeDownloadsTemporaria {};

TEST(NomeFinal, ReducesToTheLastOrdinaryComponent) {
    struct Caso {
        std::string nome;
        std::optional<std::string> esperado;
    };
    // Worked cases: "../../etc/x" keeps only "x", a trailing "/" or "/." is dropped, and names
    // whose last real component is "..", "." or nothing are refused; "..." and a backslash count
    // as ordinary characters.
    const std::vector<Caso> casos = {
        {"show.json", "show.json"},
        {"cenas/show.json", "show.json"},
        {"../../etc/x", "x"},
        {"show/", "show"},
        {"show/.", "show"},
        {"a//b", "b"},
        {"/abs/path.txt", "path.txt"},
        {"./x", "x"},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {".", std::nullopt},
        {"a/..", std::nullopt},
        {"a/../.", std::nullopt},
        {"...", "..."},
        {"back\\slash", "back\\slash"},
        {"ação.json", "ação.json"},
    };
    for (const auto& c : casos) EXPECT_EQ(nome_final(c.nome), c.esperado) << "'" << c.nome << "'";
}

TEST_F(Downloads, WritesUtf8BytesUnchangedAndAnswersThePath) {
    const std::string texto = "cena: \"Aurora\" — ação\r\nfim\n";
    // The traversal name lands inside the folder as "x", and the CR, LF and non-ASCII bytes come
    // back byte for byte.
    Reply r = salvar_em_downloads(janelas, "../../etc/x", texto);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().get<std::string>(), (pasta / "x").string());
    EXPECT_EQ(ler(pasta / "x"), texto);
    EXPECT_EQ(arquivos(), std::vector<std::string>{"x"});
}

TEST_F(Downloads, SavingTwiceKeepsOneFileWithTheSecondContent) {
    // The first content is longer, so reading back exactly "segundo" shows the file was replaced
    // rather than overwritten in place.
    Reply a = salvar_em_downloads(janelas, "show.json", "primeiro, mais longo");
    Reply b = salvar_em_downloads(janelas, "cenas/show.json", "segundo");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.value(), b.value());
    EXPECT_EQ(ler(pasta / "show.json"), "segundo");
    EXPECT_EQ(arquivos().size(), 1u);
}

TEST_F(Downloads, ANameAtTheLengthLimitIsWritten) {
    const std::string nome = std::string(251, 'a') + ".txt";  // 255 bytes, the longest a file name may be
    Reply r = salvar_em_downloads(janelas, nome, "x");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(ler(pasta / nome), "x");
}

TEST_F(Downloads, RefusedNamesWriteNothing) {
    for (const char* nome : {"..", "", "/", "a/.."}) {
        Reply r = salvar_em_downloads(janelas, nome, "x");
        EXPECT_EQ(r.error(), "nome de arquivo inválido") << nome;
    }
    EXPECT_TRUE(arquivos().empty());
}

TEST_F(Downloads, MissingFolderOrUnknownFolderAnswersTheErrorText) {
    janelas.downloads = pasta / "nao-existe";
    Reply r = salvar_em_downloads(janelas, "a.txt", "x");
    EXPECT_FALSE(r.ok());
    // The folder is not created on demand, and the reply carries the system error text with its
    // code.
    EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(pasta / "nao-existe"));

    janelas.erro_downloads = "sem pasta Downloads";
    EXPECT_EQ(salvar_em_downloads(janelas, "a.txt", "x").error(), "sem pasta Downloads");
}

TEST_F(Downloads, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind) {
    ASSERT_TRUE(salvar_em_downloads(janelas, "show.json", "antigo").ok());
    // a folder with the target's name makes the final rename fail after the data was written
    fs::create_directories(pasta / "pasta.json" / "dentro");
    // After the rename fails, only the two names remain, so the temporary file was removed and the
    // earlier file was left untouched.
    Reply r = salvar_em_downloads(janelas, "pasta.json", "novo");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(ler(pasta / "show.json"), "antigo");
    auto nomes = arquivos();
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"pasta.json", "show.json"}));
}

}  // namespace
}  // namespace shell
