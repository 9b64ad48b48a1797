#pragma once
// The stage server's routes, the same for every protocol: the remote state endpoint, the
// embedded pages for every other path, and the permissive cross-origin layer around both.

#include <nucleo/asset_table.h>
#include <palco/estado_remoto.h>
#include <palco/rede/limites.h>
#include <palco/tentativas.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nucleo {
class EventEmitter;
}

namespace palco {

inline constexpr std::size_t k_limite_corpo = 2 * 1024 * 1024;
inline constexpr std::string_view k_caminho_api = "/api/remote-state";

// What the request handlers share with the stage handle.
struct Compartilhado {
    explicit Compartilhado(nucleo::AssetTable a) : assets(a) {}
    std::string chave;
    std::shared_ptr<RemoteStateStore> store;
    nucleo::AssetTable assets;
    // Filled once by application setup; read by the write endpoint to emit palco:estado.
    std::atomic<nucleo::EventEmitter*> aplicacao{nullptr};
    LimiteTentativas tentativas{rede::k_tentativas_rajada, rede::k_tentativas_por_segundo, rede::k_enderecos_lembrados};
};

struct Pedido {
    std::string_view metodo;
    std::string_view alvo;     // path and query as received
    std::string_view cliente;  // the peer's address, for the wrong-key limit
    // header names in lower case, values as received
    std::vector<std::pair<std::string_view, std::string_view>> cabecalhos;
    std::string_view corpo;
    bool corpo_grande = false;  // the body passed the limit and was dropped

    const std::string_view* cabecalho(std::string_view nome) const;
};

struct RespostaHttp {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> cabecalhos;  // besides content-length
    std::shared_ptr<const std::string> dono;                      // keeps corpo alive, if set
    std::string_view corpo;                                       // not sent for HEAD
};

RespostaHttp atender(Compartilhado& palco, const Pedido& pedido);

// Adds the cross-origin headers every answer carries (for answers made outside atender, such
// as the transport's refusals of requests it could not read).
RespostaHttp com_cors(RespostaHttp r);

// The pairing key a request presents: the x-remote-key header when it is present and made
// only of visible ASCII and tabs, else the chave query parameter. The outer none means the
// query could not be decoded.
std::optional<std::optional<std::string>> chave_apresentada(const Pedido& pedido);

// Decoded value of a query parameter (first occurrence, "+" read as space); the outer none
// means the query is not valid percent-encoded UTF-8.
std::optional<std::optional<std::string>> parametro_da_query(std::string_view query, std::string_view nome);

// A JSON content type: application/json or any type whose subtype ends in "+json".
bool tipo_json(std::string_view content_type);

std::string_view texto_do_status(int status);

}  // namespace palco
