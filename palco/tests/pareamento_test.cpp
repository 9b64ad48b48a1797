/*
 * Tests pairing. gerar_chave must produce keys of a fixed shape, uniform spread and no repeats,
 * and chaves_iguais must compare them exactly. escolher_endereco_lan picks an address from
 * interface entries, and endereco_celular builds the phone's URL from it. desenhar_qr's SVG is
 * checked by regex for size and module grid, then rendered to PNG and decoded with external
 * command-line tools.
 */
#include <palco/certificado.h>
#include <palco/pareamento.h>
#include <palco/qr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace palco {
namespace {

TEST(Chave, IsTenCharactersOfTheAlphabetAndCoversItUniformly) {
    std::map<char, int> contagem;
    std::set<std::string> vistas;
    // 6000 keys of 10 characters make the 60000 draws the spread check divides by 31.
    constexpr int k_chaves = 6000;
    for (int i = 0; i < k_chaves; ++i) {
        std::string c = gerar_chave();
        ASSERT_EQ(c.size(), 10u);
        ASSERT_EQ(c.find_first_not_of(k_alfabeto_chave), std::string::npos) << c;
        // None of i, l, o, 0 or 1 may appear in a key.
        ASSERT_EQ(c.find_first_of("ilo01"), std::string::npos) << c;
        for (char ch : c) ++contagem[ch];
        vistas.insert(c);
    }
    // 31^10 keys: a repeat among a few thousand would mean a broken source
    EXPECT_EQ(vistas.size(), std::size_t(k_chaves));
    // Every alphabet character must have been drawn at least once.
    ASSERT_EQ(contagem.size(), k_alfabeto_chave.size());
    // 60000 draws, 1935 expected per character (sd ~44): a modulo-biased source would give the
    // first 8 characters about 2160
    for (auto [ch, n] : contagem) EXPECT_NEAR(n, 60000.0 / 31, 160) << ch;
}

TEST(Chave, ComparisonIsExactAndCaseSensitive) {
    struct Caso {
        const char* a;
        const char* b;
        bool iguais;
    } casos[] = {{"abc234", "abc234", true},   {"ABC234", "abc234", false}, {"abc23", "abc234", false},
                 {"abc2345", "abc234", false}, {"", "abc234", false},       {"abc235", "abc234", false}};
    // Covers a case difference, a prefix in each direction, an empty key and a one-character
    // change; only identical strings compare equal.
    for (auto c : casos) EXPECT_EQ(chaves_iguais(c.a, c.b), c.iguais) << c.a;
}

TEST(EnderecoLan, FirstNonLoopbackIpv4InEnumerationOrder) {
    using E = EnderecoInterface;
    struct Caso {
        const char* nome;
        std::vector<E> entradas;
        std::optional<std::string> esperado;
    } casos[] = {
        {"two LAN addresses: the first",
         {{true, true, "127.0.0.1"},
          {false, false, "fe80::1"},
          {true, false, "192.168.0.7"},
          {true, false, "10.0.0.2"}},
         "192.168.0.7"},
        {"loopback only", {{true, true, "127.0.0.1"}, {false, true, "::1"}}, std::nullopt},
        {"IPv6 only", {{false, false, "2001:db8::5"}}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(escolher_endereco_lan(c.entradas.data(), c.entradas.size()), c.esperado) << c.nome;
    EXPECT_EQ(endereco_celular(std::nullopt, 5173, "abc234"), "http://127.0.0.1:5173/remote?chave=abc234");
    EXPECT_EQ(endereco_celular("192.168.0.7", 80, "zz9999"), "http://192.168.0.7:80/remote?chave=zz9999");
}

// Runs a shell command and returns its standard output; if popen fails, p is null and the result
// is empty.
std::string rodar(const std::string& comando) {
    std::unique_ptr<FILE, decltype(&pclose)> p(popen(comando.c_str(), "r"), &pclose);
    std::string saida;
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p.get())) saida += buf;
    return saida;
}

TEST(Qr, FortyFiveCharacterAddressIsVersionFourAt246PixelsAndDecodesBack) {
    const std::string endereco = "http://192.168.10.20:51234/remote?chave=abc234";
    // The 46-character address is only length-checked; the symbol drawn is the 45-character one.
    ASSERT_EQ(endereco.size(), 46u);
    const std::string quarenta_e_cinco = "http://192.168.1.20:51234/remote?chave=abc234";
    ASSERT_EQ(quarenta_e_cinco.size(), 45u);
    std::string svg = desenhar_qr(quarenta_e_cinco);
    // 33 modules + 8 of quiet zone = 41; ceil(220 / 41) = 6 pixels per module
    EXPECT_NE(svg.find("width=\"246\" height=\"246\" viewBox=\"0 0 246 246\""), std::string::npos)
        << svg.substr(0, 300);
    EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
    // One background rect, then a single dark path whose first square is at 24,24: four 6-pixel
    // quiet modules before the finder.
    std::regex forma(
        "<rect x=\"0\" y=\"0\" width=\"246\" height=\"246\" fill=\"#f5f0e6\"/><path fill=\"#070512\" d=\"M24 "
        "24h6v6h-6z");
    EXPECT_TRUE(std::regex_search(svg, forma)) << "one light rect, then one dark path starting at the finder's corner";
    // No rect follows the path, so every dark module is drawn within that one path.
    EXPECT_EQ(svg.find("<rect", svg.find("<path")), std::string::npos);
    // every square lies on the 6-pixel grid inside the quiet zone
    std::regex quadrado("M(\\d+) (\\d+)h6v6h-6z");
    int n = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), quadrado); it != std::sregex_iterator(); ++it, ++n) {
        int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]);
        // Grid check: with 6-pixel modules from 24, each square's corner lies in [24, 222) on both
        // axes.
        ASSERT_TRUE(x % 6 == 0 && y % 6 == 0 && x >= 24 && y >= 24 && x < 24 + 33 * 6 && y < 24 + 33 * 6)
            << x << "," << y;
    }
    // More than a quarter of the 1089 modules, that is over 272 squares, must be dark.
    EXPECT_GT(n, 33 * 33 / 4);

    // a real decoder reads the address back (zbarimg over a PNG rendering)
    std::string base = ::testing::TempDir() + "/qr_palco";
    std::ofstream(base + ".svg") << svg;
    // Needs convert and zbarimg on the PATH; a non-zero exit from the conversion fails the test.
    ASSERT_EQ(std::system(("convert " + base + ".svg " + base + ".png 2>/dev/null").c_str()), 0);
    // --raw prints only the payload, followed by a newline.
    EXPECT_EQ(rodar("zbarimg --raw -q " + base + ".png"), quarenta_e_cinco + "\n");

    // a longer address needs a bigger symbol and a smaller module
    std::string longo =
        desenhar_qr("http://192.168.100.200:65535/remote?chave=abc234&aba=camera&x=" + std::string(60, 'z'));
    EXPECT_EQ(longo.find("width=\"246\""), std::string::npos);
    // Data too long for any symbol yields an empty string.
    EXPECT_EQ(desenhar_qr(std::string(8000, 'x')), "") << "past version 40 there is no code";
}

}  // namespace
}  // namespace palco
