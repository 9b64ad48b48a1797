/*
 * Tests the remote state store: the initial document's serialisation, a table of patch cases, and
 * concurrent writers. Each table case builds a fresh store, applies its earlier patches, then
 * checks the last result's kind, selected JSON pointers, and what later reads show. The
 * concurrency test checks that versions are handed out once each and that reads never fall behind
 * a thread's own write.
 */
#include <palco/estado_remoto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace palco {
namespace {

Json j(const char* texto) { return Json::parse(texto); }

TEST(DocumentoInicial, SerialisesMembersInByteOrderWithFloatsKeepingTheirPoint) {
    // Members must appear in byte order, so "camCel" comes before "camadas" because 'C' sorts
    // before 'a'. Likewise "cenaAtiva" comes before "cenas".
    std::string texto = serializar(documento_inicial(std::nullopt));
    const char* ordem[] = {"audioSource",    "audioStarted", "camCel",       "camadas",   "cameraAtual",
                           "cameraLigada",   "cameras",      "cenaAtiva",    "cenas",     "comando",
                           "comandoFeito",   "httpsPorta",   "liveDwellSec", "liveMode",  "lookAtivo",
                           "params",         "preset",       "rack",         "renderRes", "sensitivity",
                           "transicaoCorte", "updatedAt",    "version"};
    std::size_t pos = 0;
    for (const char* nome : ordem) {
        auto achado = texto.find("\"" + std::string(nome) + "\":", pos);
        ASSERT_NE(achado, std::string::npos) << nome << " out of order in " << texto;
        // Each following name is searched from this position on, so any member found earlier fails
        // the order.
        pos = achado;
    }
    // Floats keep their decimal point (1.0 rather than 1), while integers such as 20 stay
    // integers.
    EXPECT_NE(texto.find("\"sensitivity\":1.0,"), std::string::npos);
    EXPECT_NE(texto.find("\"liveDwellSec\":20,"), std::string::npos);
    EXPECT_NE(texto.find("\"speed\":1.0,"), std::string::npos);
    EXPECT_NE(texto.find("\"httpsPorta\":null"), std::string::npos);
    EXPECT_NE(texto.find("\"version\":1}"), std::string::npos);
    EXPECT_EQ(documento_inicial(std::uint16_t(4443))["httpsPorta"], 4443);
}

// Each case applies its patches in order to a fresh store and checks the last answer.
struct CasoPatch {
    const char* nome;
    // Each of these patches must be accepted, or the case stops.
    std::vector<const char*> antes;  // accepted patches applied first
    const char* patch;
    ResultadoPatch::Tipo tipo;
    // Each pair is a JSON pointer into the answer and the JSON text expected there.
    std::vector<std::pair<const char*, const char*>> esperado;  // JSON pointer, JSON value
};

TEST(AplicarPatch, MergesStampsAndChecksThePrecondition) {
    using T = ResultadoPatch::Tipo;
    // In the seVersao cases, four empty patches move the version from 1 to 5: seVersao 3 then
    // conflicts and 5 passes. Text, float and out-of-range values are ignored as preconditions,
    // while -1 is compared and conflicts with 1.
    const CasoPatch casos[] = {
        {"store-only members are stamped over",
         {},
         R"({"version":999,"updatedAt":5,"preset":"glitch"})",
         T::aplicado,
         {{"/version", "2"}, {"/preset", "\"glitch\""}}},
        {"outdated seVersao answers the unchanged document with conflito",
         {"{}", "{}", "{}", "{}"},
         R"({"seVersao":3,"preset":"waves"})",
         T::conflito,
         {{"/version", "5"}, {"/preset", "\"fractal\""}, {"/conflito", "true"}}},
        {"current seVersao passes",
         {"{}", "{}", "{}", "{}"},
         R"({"seVersao":5,"preset":"waves"})",
         T::aplicado,
         {{"/version", "6"}, {"/preset", "\"waves\""}}},
        {"text seVersao is no precondition",
         {"{}", "{}", "{}", "{}"},
         R"({"seVersao":"3","preset":"waves"})",
         T::aplicado,
         {{"/version", "6"}, {"/preset", "\"waves\""}}},
        {"float seVersao is no precondition",
         {},
         R"({"seVersao":1.0,"liveMode":true})",
         T::aplicado,
         {{"/version", "2"}, {"/liveMode", "true"}}},
        {"unsigned seVersao past the signed range is no precondition",
         {},
         R"({"seVersao":18446744073709551615,"liveMode":true})",
         T::aplicado,
         {{"/version", "2"}}},
        {"negative seVersao counts and conflicts",
         {},
         R"({"seVersao":-1,"liveMode":true})",
         T::conflito,
         {{"/version", "1"}, {"/liveMode", "false"}}},
        {"params merge one member",
         {},
         R"({"params":{"hue":0.9}})",
         T::aplicado,
         {{"/params/hue", "0.9"}, {"/params/intensity", "0.7"}, {"/params/colorMode", "\"psychedelic\""}}},
        {"an empty list replaces the layers",
         {R"({"camadas":[{"id":"a"}]})"},
         R"({"camadas":[]})",
         T::aplicado,
         {{"/camadas", "[]"}}},
        {"null stores null and keeps the member",
         {R"({"cenaAtiva":"c1"})"},
         R"({"cenaAtiva":null})",
         T::aplicado,
         {{"/cenaAtiva", "null"}}},
        {"a new comando replaces the last whole, valor included",
         {R"({"comando":{"nome":"cena","id":"x1","valor":"c9"}})"},
         R"({"comando":{"nome":"palco-entrar","id":"x2"}})",
         T::aplicado,
         {{"/comando", R"({"id":"x2","nome":"palco-entrar"})"}}},
        {"a writer cannot change the HTTPS port",
         {},
         R"({"httpsPorta":1,"liveMode":true})",
         T::aplicado,
         {{"/httpsPorta", "null"}, {"/liveMode", "true"}}},
        {"camCel keeps other receivers' offers",
         {R"({"camCel":{"sessao":"s","ofertas":{"mesa":{"sdp":"a"},"espelho":{"sdp":"b"}}}})"},
         R"({"camCel":{"ofertas":{"mesa":null}}})",
         T::aplicado,
         {{"/camCel/ofertas/mesa", "null"}, {"/camCel/ofertas/espelho/sdp", "\"b\""}, {"/camCel/sessao", "\"s\""}}},
        {"a writer's conflito is never stored",
         {},
         R"({"conflito":true,"renderRes":"1080"})",
         T::aplicado,
         {{"/renderRes", "\"1080\""}}},
        {"unknown members are stored as sent",
         {},
         R"({"qualquer":{"a":[1,2]}})",
         T::aplicado,
         {{"/qualquer/a/1", "2"}}},
        {"an array patch is refused", {}, "[1,2]", T::recusado, {}},
        {"a text patch is refused", {}, "\"apaga\"", T::recusado, {}},
        {"a null patch is refused", {}, "null", T::recusado, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        RemoteStateStore store(documento_inicial(std::nullopt));
        for (const char* p : c.antes) ASSERT_EQ(store.aplicar_patch(j(p)).tipo, ResultadoPatch::Tipo::aplicado);
        ResultadoPatch r = store.aplicar_patch(j(c.patch));
        EXPECT_EQ(r.tipo, c.tipo);
        for (const auto& [ponteiro, valor] : c.esperado)
            EXPECT_EQ(r.documento.at(Json::json_pointer(ponteiro)), j(valor)) << ponteiro;
        // A refused patch carries no text and leaves the stored document exactly as it started.
        if (r.tipo == ResultadoPatch::Tipo::recusado) {
            EXPECT_EQ(r.texto, nullptr);
            EXPECT_EQ(store.ler(), documento_inicial(std::nullopt)) << "a refused patch changed the document";
            continue;
        }
        // The answer's text is the serialised form of the answer's document.
        EXPECT_EQ(*r.texto, serializar(r.documento));
        // what a later read shows: conflito never, the same document otherwise
        Json lido = store.ler();
        EXPECT_FALSE(lido.contains("conflito"));
        EXPECT_EQ(*store.ler_texto(), serializar(lido));
        if (r.tipo == ResultadoPatch::Tipo::aplicado) {
            EXPECT_EQ(lido, r.documento);
            // An accepted write restamps updatedAt, so a writer's value such as 5 never survives.
            EXPECT_GT(lido["updatedAt"].get<std::int64_t>(), 1'600'000'000'000);
        } else {
            // A conflict answer carries the stored updatedAt unchanged.
            EXPECT_EQ(lido["updatedAt"], r.documento["updatedAt"]);
        }
    }
}

TEST(AplicarPatch, ConcurrentWritersEachGetTheirOwnVersionAndReadsStayCurrent) {
    RemoteStateStore store(documento_inicial(std::nullopt));
    // Four threads each write 200 times, each to its own member of params.
    constexpr int k_threads = 4, k_por_thread = 200;
    std::vector<std::thread> ts;
    ts.reserve(k_threads);
    std::vector<std::vector<std::int64_t>> versoes(k_threads);
    for (int t = 0; t < k_threads; ++t)
        ts.emplace_back([&, t] {
            for (int i = 0; i < k_por_thread; ++i) {
                auto r = store.aplicar_patch(Json{{"params", {{"t" + std::to_string(t), i}}}});
                versoes[t].push_back(r.documento["version"].get<std::int64_t>());
                Json lido = Json::parse(*store.ler_texto());
                // A read right after a thread's own write is never older than the version that
                // write got.
                EXPECT_GE(lido["version"].get<std::int64_t>(), versoes[t].back());
            }
        });
    for (auto& t : ts) t.join();
    std::vector<std::int64_t> todas;
    for (auto& v : versoes) todas.insert(todas.end(), v.begin(), v.end());
    std::sort(todas.begin(), todas.end());
    // 800 accepted writes after the initial version 1 must yield versions 2 to 801, each exactly
    // once.
    for (std::size_t i = 0; i < todas.size(); ++i) ASSERT_EQ(todas[i], std::int64_t(i) + 2);
    Json fim = Json::parse(*store.ler_texto());
    EXPECT_EQ(fim["version"], 1 + k_threads * k_por_thread);
    // Members merge separately, so each thread's member keeps its last value, 199.
    for (int t = 0; t < k_threads; ++t) EXPECT_EQ(fim["params"]["t" + std::to_string(t)], k_por_thread - 1);
}

}  // namespace
}  // namespace palco
