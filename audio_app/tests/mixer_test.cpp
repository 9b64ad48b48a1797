// The mixer: streams that keep pace are summed sample by sample; one that falls behind (silent
// record, paused or stalled stream) never holds the others back by more than the margin.

#include <audio_app/mixer.h>

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace audio_app {
namespace {

struct Passo {
    char acao;  // 'a' add source, 'r' remove source, 'd' deliver n samples of value v
    std::uint32_t fonte;
    std::size_t n = 0;
    float v = 0;
};

struct Caso {
    std::string nome;
    std::vector<Passo> passos;
    std::vector<float> esperado;  // everything the mixer let out, in order
};

TEST(Mixer, MixesWhatKeepsPaceAndNeverWaitsPastTheMargin) {
    const std::size_t margem = 100;
    const Caso casos[] = {
        {"one stream goes straight through", {{'a', 1}, {'d', 1, 3, 0.5f}}, {0.5f, 0.5f, 0.5f}},
        {"two streams in step are summed", {{'a', 1}, {'a', 2}, {'d', 1, 2, 0.25f}, {'d', 2, 2, 0.5f}}, {0.75f, 0.75f}},
        {"the mix waits for a stream within the margin",
         {{'a', 1}, {'a', 2}, {'d', 1, 60, 1.0f}, {'d', 1, 40, 1.0f}},
         {}},
        {"a stream further behind than the margin stops holding the mix",
         {{'a', 1}, {'a', 2}, {'d', 1, 60, 1.0f}, {'d', 1, 41, 1.0f}},
         std::vector<float>(101, 1.0f)},
        {"what the slow stream has is mixed in at the front",
         {{'a', 1}, {'a', 2}, {'d', 2, 1, 0.5f}, {'d', 1, 102, 1.0f}},
         [] {
             std::vector<float> v(102, 1.0f);
             v[0] = 1.5f;
             return v;
         }()},
        {"removing the stream the others waited for lets the mix out",
         {{'a', 1}, {'a', 2}, {'d', 1, 50, 1.0f}, {'r', 2}},
         std::vector<float>(50, 1.0f)},
        {"a stream added later joins the sum",
         {{'a', 1}, {'d', 1, 2, 1.0f}, {'a', 2}, {'d', 1, 2, 1.0f}, {'d', 2, 2, 0.5f}},
         {1.0f, 1.0f, 1.5f, 1.5f}},
        {"samples of an unknown stream are dropped", {{'a', 1}, {'d', 9, 5, 1.0f}}, {}},
    };
    for (const auto& caso : casos) {
        std::vector<float> saida;
        Mixer m([&](std::span<const float> s) { saida.insert(saida.end(), s.begin(), s.end()); }, margem);
        for (const auto& p : caso.passos) {
            if (p.acao == 'a') m.add(p.fonte);
            if (p.acao == 'r') m.remove(p.fonte);
            if (p.acao == 'd') m.receive(p.fonte, std::vector<float>(p.n, p.v));
        }
        EXPECT_EQ(saida, caso.esperado) << caso.nome;
    }
}

TEST(Mixer, AStalledStreamHoldsTheOthersOnceAndRejoinsWhenItDelivers) {
    std::vector<float> saida;
    Mixer m([&](std::span<const float> s) { saida.insert(saida.end(), s.begin(), s.end()); }, 100);
    m.add(1);
    m.add(2);  // stalls
    std::size_t entrou = 0;
    for (int i = 0; i < 4; ++i) {
        m.receive(1, std::vector<float>(32, 0.25f));
        entrou += 32;
        EXPECT_LE(m.pending(1), 100u);
    }
    EXPECT_EQ(saida.size(), entrou);  // 128 > margin: stream 2 was left behind
    // from now on the mix goes out as soon as stream 1 delivers
    for (int i = 0; i < 5; ++i) {
        m.receive(1, std::vector<float>(32, 0.25f));
        entrou += 32;
        EXPECT_EQ(m.pending(1), 0u);
        EXPECT_EQ(saida.size(), entrou);
    }
    // stream 2 delivers again: the mix waits for it and sums it from here on
    m.receive(2, std::vector<float>(32, 0.5f));
    EXPECT_EQ(saida.size(), entrou);
    m.receive(1, std::vector<float>(32, 0.25f));
    ASSERT_EQ(saida.size(), entrou + 32);
    EXPECT_EQ(saida.back(), 0.75f);
}

}  // namespace
}  // namespace audio_app
