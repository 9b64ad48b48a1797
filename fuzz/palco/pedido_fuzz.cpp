// Arbitrary requests through the stage server's routes (the same code both listeners run):
// method, address, key header, content type and body from the input, each held as the server
// holds it, first weighed on its headers as the transports do before reading a body. Nothing
// may crash, every answer tells the browser it is no other origin's and not to be framed or
// sniffed, and only a request presenting the key may change the document.
#include <palco/rotas.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nucleo {
AssetTable fixture_assets();
}

static void exigir(bool condicao) {
    if (!condicao) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // fields separated by NUL: method, address, x-remote-key, content-type, body
    std::string_view entrada(reinterpret_cast<const char*>(dados), tamanho);
    std::vector<std::string_view> campos;
    std::size_t inicio = 0;
    while (campos.size() < 4) {
        std::size_t fim = entrada.find('\0', inicio);
        if (fim == std::string_view::npos) break;
        campos.push_back(entrada.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    campos.push_back(entrada.substr(std::min(inicio, entrada.size())));
    while (campos.size() < 5) campos.insert(campos.begin() + 1, std::string_view());
    // Each field in a heap block of exactly its size, as the server holds a request: no NUL
    // (nor the next field) follows it, so a read past its end is a fault the sanitizer sees.
    std::vector<std::unique_ptr<char[]>> blocos;
    for (auto& c : campos) {
        blocos.emplace_back(new char[c.size()]);
        if (!c.empty()) std::memcpy(blocos.back().get(), c.data(), c.size());
        c = std::string_view(blocos.back().get(), c.size());
    }

    static palco::Compartilhado palco_(nucleo::fixture_assets());
    static bool pronto = false;
    if (!pronto) {
        palco_.chave = "abc234";
        palco_.store = std::make_shared<palco::RemoteStateStore>(palco::documento_inicial(std::nullopt));
        pronto = true;
    }

    palco::Pedido p;
    p.metodo = campos[0];
    p.alvo = campos[1];
    if (!campos[2].empty()) p.cabecalhos.emplace_back("x-remote-key", campos[2]);
    if (!campos[3].empty()) p.cabecalhos.emplace_back("content-type", campos[3]);
    p.corpo = campos[4];
    p.corpo_grande = campos[4].size() > palco::k_limite_corpo;
    p.cliente = "192.0.2.7";

    auto versao = [] { return palco_.store->ler()["version"]; };
    palco::Json antes = versao();
    auto guardada = [](const palco::RespostaHttp& r) {
        bool nosniff = false, politica = false;
        for (const auto& [n, v] : r.cabecalhos) {
            if (n == "access-control-allow-origin") return false;
            nosniff |= n == "x-content-type-options" && v == "nosniff";
            politica |= n == "content-security-policy" && v.find("frame-ancestors 'none'") != std::string::npos;
        }
        return nosniff && politica;
    };
    palco::RespostaHttp r;
    if (auto recusa = palco::recusar_antes_do_corpo(palco_, p)) {
        r = std::move(*recusa);
        exigir(r.status >= 400);
    } else {
        p.chave_conferida = p.metodo == "POST";
        r = palco::atender(palco_, p);
    }
    exigir(guardada(r));
    exigir(r.status >= 200 && r.status < 600);

    auto chave = palco::chave_apresentada(p);
    bool com_chave = chave && *chave && **chave == "abc234";
    if (versao() != antes) exigir(com_chave && p.metodo == "POST" && r.status == 200);
    if (r.status == 401) exigir(!com_chave);
    // wrong keys soon run out of allowance: 429 only ever answers a write
    if (r.status == 429) exigir(p.metodo == "POST");
    // whatever the write, the document stays within its ceiling and readable
    exigir(palco_.store->ler_texto()->size() <= palco::k_limite_documento);

    // the asset lookup alone, on the raw path
    std::string_view caminho = p.alvo.substr(0, p.alvo.find('?'));
    nucleo::AssetMatch a = palco_.assets.resolve(caminho);
    if (a.asset) exigir(palco_.assets.find(a.asset->path) == a.asset && !a.mime.empty());
    return 0;
}
