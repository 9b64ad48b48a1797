// Arbitrary JSON as patches to the remote state store: whatever arrives, the document stays an
// object, versions only move by one per accepted write, conflito is never stored, the HTTPS port
// stays the server's and what is served is exactly the document.
#include <nucleo/json_depth.h>
#include <palco/estado_remoto.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using palco::Json;
using palco::ResultadoPatch;

static void exigir(bool condicao) {
    if (!condicao) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    std::string_view entrada(reinterpret_cast<const char*>(dados), tamanho);
    palco::RemoteStateStore store(palco::documento_inicial(std::nullopt));
    // several patches per input, one per line
    std::size_t inicio = 0;
    while (inicio <= entrada.size()) {
        std::size_t fim = entrada.find('\n', inicio);
        if (fim == std::string_view::npos) fim = entrada.size();
        std::string_view linha = entrada.substr(inicio, fim - inicio);
        inicio = fim + 1;
        // as the server and the bridge do: deep text never reaches the JSON library
        if (nucleo::json_too_deep(linha)) continue;
        Json patch = Json::parse(linha, nullptr, false);
        if (patch.is_discarded()) continue;

        Json antes = store.ler();
        std::int64_t versao = antes["version"].get<std::int64_t>();
        ResultadoPatch r = store.aplicar_patch(patch);
        Json depois = store.ler();
        exigir(depois.is_object() && !depois.contains("conflito"));
        exigir(*store.ler_texto() == palco::serializar(depois));
        exigir(store.ler_texto()->size() <= palco::k_limite_documento);
        exigir(Json::parse(*store.ler_texto()) == depois);
        // the HTTPS port is the server's own: no patch changes it
        exigir(depois["httpsPorta"] == antes["httpsPorta"]);
        switch (r.tipo) {
            case ResultadoPatch::Tipo::recusado:
                exigir(!patch.is_object() && depois == antes && r.texto == nullptr);
                break;
            case ResultadoPatch::Tipo::grande:
            case ResultadoPatch::Tipo::fora_do_limite: exigir(depois == antes && r.texto == nullptr); break;
            case ResultadoPatch::Tipo::conflito: exigir(r.documento["conflito"] == true && depois == antes); break;
            case ResultadoPatch::Tipo::aplicado:
                exigir(depois == r.documento && depois["version"] == versao + 1);
                exigir(*r.texto == palco::serializar(r.documento));
                // every member the patch sent that the store does not own is now in the document
                for (auto it = patch.begin(); it != patch.end(); ++it) {
                    const std::string& k = it.key();
                    if (k == "version" || k == "updatedAt" || k == "conflito" || k == "seVersao" || k == "httpsPorta")
                        continue;
                    exigir(depois.contains(k));
                    if (!it->is_object()) exigir(depois[k] == *it);
                }
                break;
        }
    }
    return 0;
}
