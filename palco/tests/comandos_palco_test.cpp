/*
 * Exercises registrar_comandos_palco through a CommandTable: the inactive answers without a
 * server, reads and writes against a live server, and the silence of routine lines without the
 * verbose switch. It also checks that two starts get distinct ports and keys. Finally, a forked
 * child with a tight descriptor limit checks the start-up failure line from subir_palco.
 */
#include <palco/comandos_palco.h>
#include <palco/pareamento.h>
#include <palco/servidor.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nucleo {
AssetTable fixture_assets();
}

namespace palco {

namespace {

using nucleo::Json;
using ::testing::HasSubstr;

struct Comandos : ::testing::Test {
    nucleo::CommandTable tabela;
    // Dispatches a command by name as the caller "main".
    nucleo::Reply chamar(const char* nome, const nucleo::Json& args = nucleo::Json::object()) {
        return tabela.dispatch(nome, args, nucleo::Call{"main", nullptr});
    }
};

TEST_F(Comandos, WithoutAServerAnswerTheInactiveFormsAndStillLog) {
    // The final true turns on the routine log lines that the other tests look for.
    registrar_comandos_palco(tabela, nullptr, true);
    EXPECT_EQ(chamar("info_palco").value(),
              Json::parse(R"({"ativo":false,"chave":"","endereco":"","porta":0,"qr":""})"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(chamar("estado_remoto").value().is_null());
    // The patch sends b before a, but the log lists the names sorted.
    EXPECT_TRUE(chamar("estado_remoto_gravar", {{"patch", {{"b", 1}, {"a", 2}}}}).value().is_null());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[palco] a mesa publicou: a,b\n"));
}

TEST_F(Comandos, RunningServerReadsWritesAndDescribesItself) {
    auto r = iniciar_palco(nucleo::fixture_assets());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<StageHandle>>(r)) << std::get<std::string>(r);
    auto& palco = std::get<0>(r);
    registrar_comandos_palco(tabela, palco.get(), true);

    // reads: the counter is process-wide, so read past the next multiple of 25 and up to
    // the one after; from there 26 reads log exactly twice, 25 apart, carrying the count before the call
    std::regex linha("\\[palco\\] leituras da mesa: (\\d+)\n");
    auto numeros_em = [&](const std::string& log) {
        std::vector<long> n;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), linha); it != std::sregex_iterator(); ++it)
            n.push_back(std::stol((*it)[1]));
        return n;
    };
    // Reads until one of them logs, which takes at most 25 reads, so the counter has just passed a
    // multiple of 25.
    for (int i = 0; i < 25; ++i) {
        testing::internal::CaptureStderr();
        chamar("estado_remoto");
        if (!numeros_em(testing::internal::GetCapturedStderr()).empty()) break;
    }
    testing::internal::CaptureStderr();
    // The next 24 reads carry counts 25k+1 to 25k+24 before each call, so none of them logs.
    for (int i = 0; i < 24; ++i) chamar("estado_remoto");
    EXPECT_TRUE(numeros_em(testing::internal::GetCapturedStderr()).empty());
    testing::internal::CaptureStderr();
    nucleo::Json doc;
    // These 26 reads carry counts 25k+25 to 25k+50, so exactly two of them log: 25k+25 and 25k+50.
    for (int i = 0; i < 26; ++i) doc = chamar("estado_remoto").value();
    std::vector<long> numeros = numeros_em(testing::internal::GetCapturedStderr());
    ASSERT_EQ(numeros.size(), 2u);
    EXPECT_EQ(numeros[0] % 25, 0);
    EXPECT_EQ(numeros[1], numeros[0] + 25);
    EXPECT_EQ(doc["version"], 1);
    // value() throws unless HTTPS came up at start.
    EXPECT_EQ(doc["httpsPorta"], palco->porta_https().value());

    // writes: names logged sorted, stripped members included; the answer is the new document
    testing::internal::CaptureStderr();
    // The writer's version 9 is overwritten by the store with 2, yet the log still names the
    // member.
    nucleo::Reply w =
        chamar("estado_remoto_gravar", {{"patch", {{"sensitivity", 2.5}, {"params", {{"hue", 0.1}}}, {"version", 9}}}});
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("[palco] a mesa publicou: params,sensitivity,version\n"));
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.value()["version"], 2);
    // params is merged member by member, so speed keeps its initial 1.0.
    EXPECT_EQ(w.value()["params"]["speed"], 1.0);
    // After the write above the version is 2, so seVersao 1 conflicts and preset keeps "fractal".
    nucleo::Json conflito = chamar("estado_remoto_gravar", {{"patch", {{"seVersao", 1}, {"preset", "waves"}}}}).value();
    EXPECT_EQ(conflito["conflito"], true);
    EXPECT_EQ(chamar("estado_remoto").value()["preset"], "fractal");
    nucleo::Reply lista = chamar("estado_remoto_gravar", {{"patch", nucleo::Json::array({1})}});
    EXPECT_FALSE(lista.ok()) << "a non-object patch must not replace the document";

    nucleo::Json info = chamar("info_palco").value();
    EXPECT_EQ(info["ativo"], true);
    EXPECT_EQ(info["chave"], palco->chave());
    EXPECT_EQ(info["porta"], palco->porta());
    EXPECT_EQ(info["endereco"], endereco_celular(endereco_lan(), palco->porta(), palco->chave()));
    EXPECT_THAT(info["qr"].get<std::string>(), HasSubstr("<svg"));
}

// Without the verbose switch the desk's reads and publications print nothing: 60 reads pass a
// multiple of 25 at least twice, and a publication is answered as usual.
TEST_F(Comandos, RoutineLinesOnlyWhenVerbose) {
    registrar_comandos_palco(tabela, nullptr);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 60; ++i) chamar("estado_remoto");
    EXPECT_TRUE(chamar("estado_remoto_gravar", {{"patch", {{"a", 1}}}}).ok());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Two servers in one process: ports chosen by the system and freshly generated keys must differ.
TEST(StageHandle, EachStartHasItsOwnPortsAndKey) {
    auto a = iniciar_palco(nucleo::fixture_assets());
    auto b = iniciar_palco(nucleo::fixture_assets());
    auto& ha = std::get<0>(a);
    auto& hb = std::get<0>(b);
    EXPECT_NE(ha->porta(), hb->porta());
    EXPECT_NE(ha->porta_https(), hb->porta_https());
    EXPECT_NE(ha->chave(), hb->chave());
    // value() requires HTTPS to have come up on the first server.
    EXPECT_NE(ha->porta(), ha->porta_https().value());
}

}  // namespace
}  // namespace palco

namespace palco {
namespace {

// The start-up when the listening socket cannot be opened: run in a child process whose
// descriptor limit stops at the next free descriptor, so socket() fails with EMFILE.
TEST(SubirPalco, UnopenableSocketPrintsTheFailureLineAndGivesNoHandle) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // The child's standard error goes into the pipe, where the parent collects the failure
        // line.
        dup2(tubo[1], STDERR_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        // dup returns the lowest free descriptor. With the limit set to that number, the next
        // socket() needs a descriptor at or above the limit and fails with EMFILE.
        int livre = dup(0);
        close(livre);
        rlimit limite{rlim_t(livre), rlim_t(livre)};
        // Exit status 3 marks a limit that could not be set, which fails the test below.
        if (setrlimit(RLIMIT_NOFILE, &limite) != 0) _exit(3);
        _exit(subir_palco(nucleo::fixture_assets()) ? 1 : 0);
    }
    // The parent closes its own write end, so read returns 0 once the child exits.
    close(tubo[1]);
    std::string saida;
    char buf[512];
    for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;) saida.append(buf, std::size_t(n));
    close(tubo[0]);
    int estado = 0;
    waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "a handle came back although the socket could not be opened";
    // The text in parentheses is the system message for EMFILE.
    EXPECT_EQ(saida, "[palco] não subiu (Too many open files); o controle pelo celular fica off\n");
}

}  // namespace
}  // namespace palco
