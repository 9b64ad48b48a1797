// Arbitrary bytes after the HTTP/2 preface, through the same frame handling a connection runs,
// fed in reads of the size the session reads. Nothing may crash, and what the connection holds
// for requests not yet answered stays within the per-stream header limit and the per-connection
// body limit, whatever the header table or the frames say.
#include <palco/rede/limites.h>
#include <palco/rede/quadros_h2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace nucleo {
AssetTable fixture_assets();
}

static void exigir(bool condicao) {
    if (!condicao) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    using namespace palco::rede;
    static palco::Compartilhado palco_(nucleo::fixture_assets());
    static bool pronto = false;
    if (!pronto) {
        palco_.chave = "abc234";
        palco_.store = std::make_shared<palco::RemoteStateStore>(palco::documento_inicial(std::nullopt));
        pronto = true;
    }
    QuadrosH2 quadros(palco_, "192.0.2.9");
    exigir(quadros.iniciar());
    static constexpr std::string_view k_prefacio = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
    exigir(quadros.receber(reinterpret_cast<const std::uint8_t*>(k_prefacio.data()), k_prefacio.size()));
    std::string saida;
    for (std::size_t i = 0; i < tamanho; i += 16384) {
        if (!quadros.receber(dados + i, std::min<std::size_t>(16384, tamanho - i))) break;
        exigir(quadros.fluxos() <= k_fluxos_por_conexao + 1);
        exigir(quadros.bytes_retidos() <= quadros.fluxos() * k_limite_cabecalhos + k_corpos_por_conexao);
        saida.clear();
        if (!quadros.produzir(saida, 1 << 20)) break;
    }
    return 0;
}
