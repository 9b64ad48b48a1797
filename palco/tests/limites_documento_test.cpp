/*
 * Tests the bounds the remote document store puts on writes. Each case builds a RemoteStateStore
 * from documento_inicial, sends a patch through aplicar_patch, then checks the result's tipo and
 * named membro along with the document read back. Camera signal lists under camCel are bounded in
 * count by the store, and they are pruned by age through podar_sinais, which takes a TemposDeSinal
 * record and a clock value from the caller. The public reading is compared with the full text to
 * show what it leaves out, and its etag is compared across writes and across stores.
 */
#include <palco/estado_remoto.h>
#include <palco/limites_documento.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palco {
namespace {

// Builds a JSON array of n copies of item; the layer cases use it to get a list of a chosen
// length.
Json lista(std::size_t n, const Json& item) { return Json(std::vector<Json>(n, item)); }

// A hostile write is refused whole and leaves the document as it was; the desk's next
// publication of a real show still goes through.
TEST(LimitesDoDocumento, AWriteOverAMembersBoundIsRefusedAndKeepsNothing) {
    // One ordinary layer, copied both into the oversized lists and into the desk's valid
    // four-layer write.
    const Json camada = {{"id", "1-abcde"}, {"kind", "shader"}, {"preset", "fractal"},
                         {"enabled", true}, {"opacity", 0.8},   {"blendMode", "screen"}};
    struct Caso {
        const char* nome;
        Json patch;
        const char* membro;  // named in the refusal
    };
    // Each case trips a different bound: an unknown member's size, the layer count (33 is already
    // refused), a scene's text, a command's value, the render size and the rack's member count.
    const std::vector<Caso> casos = {
        {"a 1 MiB unknown member", {{"lixo", std::string(1024 * 1024 - 200, 'x')}, {"liveMode", true}}, "lixo"},
        {"an unknown member just over its bound", {{"lixo", std::string(k_membro_desconhecido_bytes, 'x')}}, "lixo"},
        {"35,000 layers", {{"camadas", lista(35000, camada)}}, "camadas"},
        {"33 layers", {{"camadas", lista(33, camada)}}, "camadas"},
        {"a huge scene name", {{"cenas", {{{"id", "c"}, {"nome", std::string(200 * 1024, 'n')}}}}}, "cenas"},
        {"a huge command value",
         {{"comando", {{"nome", "cena"}, {"id", "x"}, {"valor", std::string(8192, 'v')}}}},
         "comando"},
        {"a huge render size", {{"renderRes", std::string(300, '1')}}, "renderRes"},
        {"a rack with 65 members",
         {{"rack",
           [] {
               // Keys k0 through k64, all 0.5, so only the member count can exceed a bound.
               Json r = Json::object();
               for (int i = 0; i < 65; ++i) r["k" + std::to_string(i)] = 0.5;
               return r;
           }()}},
         "rack"},
    };
    // A fresh store per case, so one refusal cannot leave state behind for the next case.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        RemoteStateStore store(documento_inicial(std::nullopt));
        // Snapshot before the write, compared afterwards: a refused patch changes nothing, not
        // even its in-bound members such as liveMode in the first case.
        Json antes = store.ler();
        ResultadoPatch r = store.aplicar_patch(c.patch);
        EXPECT_EQ(r.tipo, ResultadoPatch::Tipo::fora_do_limite);
        EXPECT_EQ(r.membro, c.membro);
        EXPECT_EQ(store.ler(), antes);
        // the desk's own publication is untouched by the refused junk
        ResultadoPatch mesa = store.aplicar_patch(
            {{"camadas", lista(4, camada)}, {"liveMode", true}, {"legenda", {{"text", "oi"}, {"size", 32}}}});
        // Four layers, liveMode and a caption sit within every bound, so this write must be
        // applied on the same store.
        EXPECT_EQ(mesa.tipo, ResultadoPatch::Tipo::aplicado);
    }
}

// Fills the allowance of unknown members one new key per write; the next new key is then refused
// along with its whole patch.
TEST(LimitesDoDocumento, SmallUnknownMembersAreKeptUpToTheirCount) {
    RemoteStateStore store(documento_inicial(std::nullopt));
    for (std::size_t i = 0; i < k_membros_desconhecidos; ++i)
        ASSERT_EQ(store.aplicar_patch({{"extra" + std::to_string(i), "v"}}).tipo, ResultadoPatch::Tipo::aplicado) << i;
    // liveMode rides along in the refused patch, and it is still false afterwards, so nothing of
    // the patch was kept.
    ResultadoPatch r = store.aplicar_patch({{"um-a-mais", "v"}, {"liveMode", true}});
    EXPECT_EQ(r.tipo, ResultadoPatch::Tipo::fora_do_limite);
    EXPECT_EQ(r.membro, "um-a-mais");
    EXPECT_FALSE(store.ler()["liveMode"].get<bool>());
    // one already there may still change
    EXPECT_EQ(store.aplicar_patch({{"extra0", "w"}}).tipo, ResultadoPatch::Tipo::aplicado);
}

// Builds {camCel: {lista: {r<de> … r<ate-1>}}} with every entry set to valor; sinais("ofertas", 0,
// 2, nullptr) gives null entries r0 and r1.
Json sinais(const char* lista, int de, int ate, const Json& valor) {
    Json entradas = Json::object();
    for (int i = de; i < ate; ++i) entradas["r" + std::to_string(i)] = valor;
    return {{"camCel", {{lista, entradas}}}};
}

TEST(SinaisDaCamera, EntriesAreBoundedNullsFirstThenOldest) {
    RemoteStateStore store(documento_inicial(std::nullopt));
    const Json oferta = {{"sessao", "s"}, {"sdp", "v=0"}};
    // 17,000 in one write: only the bound stays, so each later write costs what a few do
    ASSERT_EQ(store.aplicar_patch(sinais("ofertas", 0, 17000, oferta)).tipo, ResultadoPatch::Tipo::aplicado);
    // The list is cut to its bound within the same write that overflows it.
    EXPECT_EQ(store.ler()["camCel"]["ofertas"].size(), k_sinais_por_lista);

    // A second store traces eviction order: four live offers, then r0 and r1 set to null, then six
    // more offers r10 to r15 push the list past its bound.
    RemoteStateStore outro(documento_inicial(std::nullopt));
    ASSERT_EQ(outro.aplicar_patch(sinais("ofertas", 0, 4, oferta)).tipo, ResultadoPatch::Tipo::aplicado);
    ASSERT_EQ(outro.aplicar_patch(sinais("ofertas", 0, 2, nullptr)).tipo, ResultadoPatch::Tipo::aplicado);
    // r0 and r1 were closed (null): they go before the live offers r2 and r3
    ASSERT_EQ(outro.aplicar_patch(sinais("ofertas", 10, 16, oferta)).tipo, ResultadoPatch::Tipo::aplicado);
    Json ofertas = outro.ler()["camCel"]["ofertas"];
    EXPECT_EQ(ofertas.size(), k_sinais_por_lista);
    EXPECT_FALSE(ofertas.contains("r0"));
    EXPECT_FALSE(ofertas.contains("r1"));
    EXPECT_TRUE(ofertas.contains("r2"));
    EXPECT_TRUE(ofertas.contains("r15"));
}

// The clock is an argument, so expiry is tested without waiting. Both entries are first seen at
// t0. One second before k_validade_sinal, "nova" is rewritten through the patch, which renews its
// time. One second past validity, measured from t0, only "velha" has expired.
TEST(SinaisDaCamera, EntriesExpireAfterTheirTimeUnlessWrittenAgain) {
    using namespace std::chrono;
    Json doc = {{"camCel", {{"respostas", {{"velha", {{"sdp", "a"}}}, {"nova", {{"sdp", "b"}}}}}}}};
    TemposDeSinal tempos;
    auto t0 = steady_clock::now();
    // The document serves as its own patch, so every entry counts as written at t0.
    podar_sinais(doc, doc, tempos, t0);
    Json patch = {{"camCel", {{"respostas", {{"nova", {{"sdp", "c"}}}}}}}};
    doc["camCel"]["respostas"]["nova"] = {{"sdp", "c"}};
    podar_sinais(doc, patch, tempos, t0 + k_validade_sinal - seconds(1));
    // Nothing has reached its validity yet, so both entries remain.
    EXPECT_EQ(doc["camCel"]["respostas"].size(), 2u);
    podar_sinais(doc, Json::object(), tempos, t0 + k_validade_sinal + seconds(1));
    EXPECT_FALSE(doc["camCel"]["respostas"].contains("velha"));
    EXPECT_TRUE(doc["camCel"]["respostas"].contains("nova"));
}

// Writes an offer and an answer under camCel, then compares the public reading with the full text.
TEST(LeituraPublica, LeavesTheCamerasAnswersOutAndNamesEachVersion) {
    RemoteStateStore store(documento_inicial(std::nullopt));
    ASSERT_EQ(store
                  .aplicar_patch({{"camCel",
                                   {{"sessao", "s"},
                                    {"ofertas", {{"mesa", {{"sdp", "oferta"}}}}},
                                    {"respostas", {{"mesa", {{"sdp", "segredo-ice"}}}}}}}})
                  .tipo,
              ResultadoPatch::Tipo::aplicado);
    LeituraPublica a = store.ler_publico();
    // The answer's sdp is absent from the public text while the offer's stays, and ler_texto still
    // carries the answer.
    EXPECT_EQ(a.texto->find("segredo-ice"), std::string::npos);
    EXPECT_NE(a.texto->find("oferta"), std::string::npos);
    EXPECT_NE(store.ler_texto()->find("segredo-ice"), std::string::npos);
    // The etag stays the same while the document is unchanged and differs after a write.
    EXPECT_EQ(store.ler_publico().etag, a.etag);
    ASSERT_EQ(store.aplicar_patch({{"liveMode", true}}).tipo, ResultadoPatch::Tipo::aplicado);
    EXPECT_NE(store.ler_publico().etag, a.etag);
    // another run at the same version: another tag
    EXPECT_NE(RemoteStateStore(documento_inicial(std::nullopt)).ler_publico().etag,
              RemoteStateStore(documento_inicial(std::nullopt)).ler_publico().etag);
}

}  // namespace
}  // namespace palco
