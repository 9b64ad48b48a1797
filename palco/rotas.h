#pragma once
// The stage server's routes, the same for every protocol: the remote state endpoint and the
// embedded pages for every other path. The pages are served by this same server, so nothing is
// open to other origins; every answer says so to the browser (no sniffing, no framing, a
// content policy), and a request for a host name that is not this machine's (a DNS rebinding
// page) is refused.

#include <nucleo/asset_table.h>
#include <palco/estado_remoto.h>
#include <palco/rede/limites.h>
#include <palco/rede/orcamento.h>
#include <palco/tentativas.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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

// Compressed answers, made once per document version and once per asset.
struct Comprimidos {
    std::mutex trava;
    std::shared_ptr<const std::string> documento;  // the public text this gzip belongs to
    std::shared_ptr<const std::string> documento_gzip;
    std::map<const nucleo::EmbeddedAsset*, std::shared_ptr<const std::string>> assets;  // at most the table
};

// What the request handlers share with the stage handle.
struct Compartilhado {
    explicit Compartilhado(nucleo::AssetTable a) : assets(a) {}
    std::string chave;
    // The session cookie's value: handed to a phone with its first write under the right key, it
    // lets that phone's writes past the wrong-key limits (which exist to slow those without it).
    // Empty: no sessions.
    std::string sessao;
    std::shared_ptr<RemoteStateStore> store;
    nucleo::AssetTable assets;
    // Filled once by application setup; read by the write endpoint to emit palco:estado.
    std::atomic<nucleo::EventEmitter*> aplicacao{nullptr};
    LimiteTentativas tentativas{rede::k_tentativas_rajada, rede::k_tentativas_por_segundo, rede::k_enderecos_lembrados,
                                rede::k_tentativas_rajada_total, rede::k_tentativas_por_segundo_total};
    rede::Orcamento pedidos{rede::k_orcamento_pedidos};
    rede::Orcamento respostas{rede::k_orcamento_respostas};
    Comprimidos comprimidos;
};

struct Pedido {
    std::string_view metodo;
    std::string_view alvo;     // path and query as received
    std::string_view cliente;  // the peer's address, for the wrong-key limit
    // header names in lower case, values as received
    std::vector<std::pair<std::string_view, std::string_view>> cabecalhos;
    std::string_view corpo;
    bool corpo_grande = false;  // the body passed the limit and was dropped
    // recusar_antes_do_corpo already let this write's key through: it is not weighed again
    // (a second look could meet an allowance that others spent meanwhile)
    bool chave_conferida = false;

    const std::string_view* cabecalho(std::string_view nome) const;
};

struct RespostaHttp {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> cabecalhos;  // besides content-length
    std::shared_ptr<const std::string> dono;                      // keeps corpo alive, if set
    std::string_view corpo;                                       // not sent for HEAD
};

RespostaHttp atender(Compartilhado& palco, const Pedido& pedido);

// Called once a request's header block is read and before its body is: the refusal for a
// request that its headers already condemn (a foreign host, a write without the right key or
// from an address past its allowance), or none when the body may be read. A request it lets
// through is judged again, whole, by atender.
std::optional<RespostaHttp> recusar_antes_do_corpo(Compartilhado& palco, const Pedido& cabecalho);

// Adds the headers every answer carries (for answers made outside atender, such as the
// transport's refusals of requests it could not read).
RespostaHttp com_seguranca(RespostaHttp r);

// Whether a Host (or :authority) value names this server as a browser may reach it: an IP
// literal, with or without a port, or localhost. Any other name is a page that rebound a
// name of its own to this machine.
bool host_aceito(std::string_view host);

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
