// The captured sound kept for takes: the page gets what followed its last read, at most the
// ring's length, as 16-bit samples in base64.
#include <audio_app/som_recente.h>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace audio_app {
namespace {

std::vector<std::int16_t> amostras(const SomRecente::Trecho& t) {
    static const std::string letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : t.pcm_base64) {
        if (c == '=') break;
        acc = (acc << 6) | std::uint32_t(letras.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t((acc >> bits) & 0xff));
        }
    }
    std::vector<std::int16_t> saida;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        saida.push_back(std::int16_t(std::uint16_t(bytes[i] | (bytes[i + 1] << 8))));
    return saida;
}

TEST(SomRecente, HandsOutWhatFollowedTheLastReadAndNoMoreThanItKeeps) {
    SomRecente som;
    std::vector<float> rampa(1000);
    std::iota(rampa.begin(), rampa.end(), 0.0f);
    for (float& v : rampa) v = v / 32767.0f;
    som.receive(rampa);

    SomRecente::Trecho agora = som.depois_de(UINT64_MAX);  // where the capture is, nothing else
    EXPECT_EQ(agora.ate, 1000u);
    EXPECT_EQ(agora.amostras, 0u);

    SomRecente::Trecho parte = som.depois_de(990);
    EXPECT_EQ(parte.ate, 1000u);
    EXPECT_EQ(amostras(parte), (std::vector<std::int16_t>{990, 991, 992, 993, 994, 995, 996, 997, 998, 999}));

    // a page that fell behind by more than the ring gets the newest ring's worth
    std::vector<float> muitas(SomRecente::k_capacidade + 500, -1.0f);
    muitas.back() = 2.0f;  // beyond full scale: held at it
    som.receive(muitas);
    SomRecente::Trecho atrasado = som.depois_de(0);
    EXPECT_EQ(atrasado.ate, 1000u + muitas.size());
    std::vector<std::int16_t> lidas = amostras(atrasado);
    ASSERT_EQ(lidas.size(), SomRecente::k_capacidade);
    EXPECT_EQ(lidas.front(), -32767);
    EXPECT_EQ(lidas.back(), 32767);
}

TEST(SomRecente, Base64OfEveryTailLength) {
    const std::vector<std::uint8_t> dados = {'M', 'a', 'n', 'y'};
    EXPECT_EQ(para_base64(std::span(dados).first(1)), "TQ==");
    EXPECT_EQ(para_base64(std::span(dados).first(2)), "TWE=");
    EXPECT_EQ(para_base64(std::span(dados).first(3)), "TWFu");
    EXPECT_EQ(para_base64(dados), "TWFueQ==");
}

}  // namespace
}  // namespace audio_app
