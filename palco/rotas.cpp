/*
 * Answers stage-server requests in two passes. recusar_antes_do_corpo screens the header block,
 * checking the host and, for writes to the API, the key against the wrong-key allowances. atender
 * checks the host again and routes the request. The API path serves reads from the store, either
 * the public document or the full text for a right key. It sends writes through gravar, which
 * validates and applies a JSON patch, emits palco:estado and hands out the session cookie. Every
 * other path serves an embedded asset with an etag and a gzip copy cached in Compartilhado.
 * com_seguranca adds the browser headers to every answer.
 */
#include <palco/rotas.h>

#include <nucleo/event_emitter.h>
#include <nucleo/json_depth.h>
#include <nucleo/window_shell.h>
#include <palco/compressao.h>
#include <palco/pareamento.h>

#include <boost/url/parse_query.hpp>

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace palco {

namespace {

const std::string k_json = "application/json";

// Walks the string one sequence at a time. The lead byte fixes the number of continuation bytes
// and the starting payload bits, and each continuation byte must be 10xxxxxx and adds six bits.
// Example: C3 A9 gives n=1 and cp = (0x03 << 6) | 0x29 = 0xE9. That value is at least 0x80, so it
// passes; C0 80 gives cp 0 and is refused as overlong.
bool utf8_valido(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A stray continuation byte, or a lead byte of 0xF8 or above, matches none of these forms
        // and fails.
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
        else return false;
        // The lead byte plus n continuation bytes must fit in what is left, so a sequence cut off
        // at the end fails.
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF are not UTF-8
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Only tab and printable ASCII from 0x20 to 0x7E pass; control bytes, DEL and any byte above 0x7E
// fail. An empty view passes.
bool visivel_ou_tab(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u <= 0x7E);
    });
}

// Compares ASCII letters case-insensitively, byte by byte; views of different lengths are unequal
// without comparing any byte.
bool iguais_sem_caixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Trims only spaces and tabs. The result is a view into the caller's storage.
std::string_view aparar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Sends the line and its newline in a single write call to stderr; the result of the write is
// ignored.
void registrar_linha(const std::string& linha) {
    std::string s = linha + "\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, s.data(), s.size());
}

// The body lives in a shared string held by dono, and corpo views it. The view stays valid for as
// long as the response, or any copy of it, keeps dono.
RespostaHttp texto(int status, std::string corpo, std::string tipo = "text/plain; charset=utf-8") {
    RespostaHttp r;
    r.status = status;
    r.cabecalhos.emplace_back("content-type", std::move(tipo));
    r.dono = std::make_shared<const std::string>(std::move(corpo));
    r.corpo = *r.dono;
    return r;
}

// Shares an already serialized body, so the static refusals below are built once and reused by
// every response. corpo must not be null, because it is dereferenced.
RespostaHttp json(int status, std::shared_ptr<const std::string> corpo) {
    RespostaHttp r;
    r.status = status;
    r.cabecalhos.emplace_back("content-type", k_json);
    r.dono = std::move(corpo);
    r.corpo = *r.dono;
    return r;
}

constexpr std::string_view k_cookie = "palco-sessao";

// Whether the request carries this run's session cookie.
bool tem_sessao(const Compartilhado& palco, const Pedido& pedido) {
    // With sessions off, no request counts as having one.
    if (palco.sessao.empty()) return false;
    // Every Cookie header is scanned, since a request may carry several of them.
    for (const auto& [n, v] : pedido.cabecalhos) {
        if (n != "cookie") continue;
        std::string_view resto = v;
        // Pairs are split on ';' and trimmed. Example: "a=1; palco-sessao=X" gives the pair name
        // palco-sessao and the value X, which is then passed to chaves_iguais.
        while (!resto.empty()) {
            auto fim = resto.find(';');
            std::string_view par = aparar(resto.substr(0, fim));
            resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
            auto igual = par.find('=');
            if (igual == std::string_view::npos || aparar(par.substr(0, igual)) != k_cookie) continue;
            if (chaves_iguais(aparar(par.substr(igual + 1)), palco.sessao)) return true;
        }
    }
    return false;
}

// The refusal for a write whose key is wrong or may not be looked at now, or none. A phone
// with the session cookie has shown the key before: its key is compared without spending the
// allowances, so guessers around it never hold it back.
std::optional<RespostaHttp> conferir_chave(Compartilhado& palco, const Pedido& pedido,
                                           const std::optional<std::string>& chave) {
    bool certa = chave && chaves_iguais(*chave, palco.chave);
    static const auto k_recusa = std::make_shared<const std::string>(
        serializar(Json{{"erro", "chave"}, {"mensagem", "Leia o QR code do palco."}}));
    // no key at all tells a guesser nothing: it spends no allowance (and cannot be used to
    // spend the network's for the phones)
    if (!chave || tem_sessao(palco, pedido)) {
        // This branch never touches palco.tentativas. With no key at all, the answer is always
        // 401; with the cookie, the key alone decides.
        if (certa) return std::nullopt;
        return json(401, k_recusa);
    }
    // an address (or the network) that spent its wrong-key allowance waits, whatever key it
    // presents now: answering a right key here would let guessing go on at full speed
    if (auto bloqueio = palco.tentativas.tentar(pedido.cliente)) {
        // Logs once per block, when primeiro is set. total picks the network-wide message over the
        // one for a single address.
        if (bloqueio->primeiro)
            registrar_linha(bloqueio->total ? "[palco] chaves erradas demais na rede: escritas sem sessão recusadas "
                                              "por um tempo"
                                            : "[palco] chaves erradas demais de " + std::string(pedido.cliente) +
                                                  ": escritas recusadas por um tempo");
        static const auto k_espera = std::make_shared<const std::string>(serializar(
            Json{{"erro", "tentativas"}, {"mensagem", "Tentativas demais. Leia o QR code do palco e tente de novo."}}));
        RespostaHttp r = json(429, k_espera);
        r.cabecalhos.emplace_back("retry-after", std::to_string(bloqueio->segundos));
        return r;
    }
    // Reached only when tentar returned no block. A right key then calls acertou for the client's
    // address.
    if (!certa) return json(401, k_recusa);
    palco.tentativas.acertou(pedido.cliente);
    return std::nullopt;
}

// Checks run cheapest first, and each one returns its own refusal: the size flag, query decoding,
// the key, the content type, the nesting depth, the JSON parse and the object shape. Only after
// all of them does the store see the patch.
RespostaHttp gravar(Compartilhado& palco, const Pedido& pedido) {
    // the key and the allowances come before the body is looked at: a stranger's body costs
    // no parsing
    if (pedido.corpo_grande) return texto(413, "Failed to buffer the request body: length limit exceeded");
    // The outer none means the query could not be decoded. An inner none, meaning no key, is left
    // for conferir_chave to refuse.
    auto query_ok = chave_apresentada(pedido);
    if (!query_ok) return texto(400, "Failed to deserialize query string");
    if (!pedido.chave_conferida)
        if (auto recusa = conferir_chave(palco, pedido, *query_ok)) return std::move(*recusa);
    const std::string_view* tipo = pedido.cabecalho("content-type");
    if (!tipo || !tipo_json(*tipo)) return texto(415, "Expected request with `Content-Type: application/json`");
    // Depth is checked before parsing, so deeply nested input is refused without being handed to
    // the parser.
    if (nucleo::json_too_deep(pedido.corpo))
        return texto(400, "Failed to parse the request body as JSON: nested deeper than " +
                              std::to_string(nucleo::k_max_json_depth) + " levels");
    // The false argument asks for a discarded value instead of an exception, which the next line
    // tests.
    Json patch = Json::parse(pedido.corpo.begin(), pedido.corpo.end(), nullptr, false);
    if (patch.is_discarded()) return texto(400, "Failed to parse the request body as JSON");
    if (!patch.is_object()) {
        static const auto k_nao_objeto = std::make_shared<const std::string>(
            serializar(Json{{"erro", "patch"}, {"mensagem", "O patch precisa ser um objeto JSON."}}));
        return json(400, k_nao_objeto);
    }

    ResultadoPatch r = palco.store->aplicar_patch(std::move(patch));
    if (r.tipo == ResultadoPatch::Tipo::grande) {
        static const auto k_grande = std::make_shared<const std::string>(serializar(Json{
            {"erro", "tamanho"},
            {"mensagem", "O estado do palco passaria de " + std::to_string(k_limite_documento / 1024) + " KiB."}}));
        return json(413, k_grande);
    }
    // Built per request rather than once, because the body names the member.
    if (r.tipo == ResultadoPatch::Tipo::fora_do_limite)
        return json(413, std::make_shared<const std::string>(serializar(
                             Json{{"erro", "membro"},
                                  {"membro", r.membro},
                                  {"mensagem", "O membro " + r.membro + " passa do tamanho que o palco aceita."}})));
    // Only an applied patch emits palco:estado. Any kind other than grande and fora_do_limite is
    // answered 200 with r.texto, so r.texto must be set for those kinds.
    if (r.tipo == ResultadoPatch::Tipo::aplicado) {
        // The acquire load pairs with setup's store. The pointer stays null until setup fills it,
        // and then nothing is emitted.
        if (nucleo::EventEmitter* app = palco.aplicacao.load(std::memory_order_acquire)) {
            try {
                app->emit_event("palco:estado", *r.texto);
            } catch (...) {
                // the write stays accepted
            }
        }
    }
    RespostaHttp resposta = json(200, std::move(r.texto));
    // The cookie goes out only on an accepted write that did not already carry it. Its Path limits
    // it to the API, HttpOnly keeps it from page scripts, and SameSite=Strict keeps it off
    // cross-site requests.
    if (!palco.sessao.empty() && !tem_sessao(palco, pedido))
        resposta.cabecalhos.emplace_back("set-cookie", std::string(k_cookie) + "=" + palco.sessao +
                                                           "; Path=/api/remote-state; HttpOnly; SameSite=Strict");
    return resposta;
}

// Whether an If-None-Match value names etag (or is "*").
bool confere_etag(const Pedido& pedido, std::string_view etag) {
    const std::string_view* v = pedido.cabecalho("if-none-match");
    if (!v) return false;
    if (aparar(*v) == "*") return true;
    std::string_view resto = *v;
    while (!resto.empty()) {
        auto virgula = resto.find(',');
        std::string_view item = aparar(resto.substr(0, virgula));
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == etag) return true;
        if (virgula == std::string_view::npos) break;
        resto.remove_prefix(virgula + 1);
    }
    return false;
}

bool quer_gzip(const Pedido& pedido) {
    const std::string_view* v = pedido.cabecalho("accept-encoding");
    return v && aceita_gzip(*v);
}

// Validators, and the gzip copy when the client takes it and it is smaller. 304 when the
// client's copy is this one.
RespostaHttp validada(RespostaHttp r, const Pedido& pedido, const std::string& etag,
                      const std::shared_ptr<const std::string>& comprimido) {
    // Validators are added before the 304 check so that a 304 carries the same etag and vary.
    // no-cache makes the browser revalidate on each use, and vary is needed because the body
    // depends on accept-encoding.
    r.cabecalhos.emplace_back("etag", etag);
    r.cabecalhos.emplace_back("cache-control", "no-cache");
    r.cabecalhos.emplace_back("vary", "accept-encoding");
    // A 304 has no body: dono is released and corpo is emptied.
    if (confere_etag(pedido, etag)) {
        r.status = 304;
        r.dono.reset();
        r.corpo = {};
        return r;
    }
    // Callers pass null when no smaller gzip copy exists, so the plain body is kept.
    if (comprimido && quer_gzip(pedido)) {
        r.cabecalhos.emplace_back("content-encoding", "gzip");
        r.dono = comprimido;
        r.corpo = *comprimido;
    }
    return r;
}

// Matches by prefix or substring. Example: image/svg+xml matches on "svg",
// application/problem+json on "json", and image/png on nothing.
bool compressivel(std::string_view mime) {
    return mime.substr(0, 5) == "text/" || mime.find("javascript") != std::string_view::npos ||
           mime.find("json") != std::string_view::npos || mime.find("svg") != std::string_view::npos;
}

// Below this a gzip header and the work are not worth it.
constexpr std::size_t k_minimo_para_comprimir = 1024;

// A one-entry cache keyed by the identity of the shared string, not its content. A hit needs the
// very object from the last call; any other pointer recomputes the copy and replaces the entry. A
// text under 1024 bytes returns null without taking the lock.
std::shared_ptr<const std::string> documento_gzip(Compartilhado& palco, const std::shared_ptr<const std::string>& t) {
    if (t->size() < k_minimo_para_comprimir) return nullptr;
    {
        std::lock_guard lock(palco.comprimidos.trava);
        if (palco.comprimidos.documento == t) return palco.comprimidos.documento_gzip;
    }
    // compressed outside the lock: readers of the previous version are not held up
    auto z = gzip(*t);
    // The copy is kept only when strictly smaller. Otherwise null is cached, so the same text is
    // not compressed again.
    auto feito = z && z->size() < t->size() ? std::make_shared<const std::string>(std::move(*z)) : nullptr;
    std::lock_guard lock(palco.comprimidos.trava);
    palco.comprimidos.documento = t;
    palco.comprimidos.documento_gzip = feito;
    return feito;
}

// Caches one entry per asset pointer, null results included. emplace keeps the first result when
// two threads raced.
std::shared_ptr<const std::string> asset_gzip(Compartilhado& palco, const nucleo::EmbeddedAsset* a,
                                              std::string_view mime) {
    if (a->bytes.size() < k_minimo_para_comprimir || !compressivel(mime)) return nullptr;
    {
        std::lock_guard lock(palco.comprimidos.trava);
        if (auto it = palco.comprimidos.assets.find(a); it != palco.comprimidos.assets.end()) return it->second;
    }
    auto z = gzip(a->bytes);
    auto feito = z && z->size() < a->bytes.size() ? std::make_shared<const std::string>(std::move(*z)) : nullptr;
    std::lock_guard lock(palco.comprimidos.trava);
    palco.comprimidos.assets.emplace(a, feito);
    return feito;
}

RespostaHttp rotear(Compartilhado& palco, const Pedido& pedido) {
    // The path is the target up to the first '?'; the query is read by chave_apresentada.
    std::string_view caminho = pedido.alvo.substr(0, pedido.alvo.find('?'));
    if (caminho == k_caminho_api) {
        if (pedido.metodo == "GET" || pedido.metodo == "HEAD") {
            LeituraPublica l = palco.store->ler_publico();
            // a reader that shows the key (weighed as a write's is) also gets the camera's
            // answers; anyone else, a wrong key included, the public document
            auto chave = chave_apresentada(pedido);
            // A refusal from conferir_chave is dropped here. A reader with a wrong or blocked key
            // still gets the public document.
            if (chave && *chave && !conferir_chave(palco, pedido, *chave)) {
                // The closing quote is replaced so that the keyed copy never shares a validator
                // with the public one. Example: "abc" becomes "abc-k". No gzip copy is made for
                // this text.
                std::string etag = l.etag.substr(0, l.etag.size() - 1) + "-k\"";
                return validada(json(200, palco.store->ler_texto()), pedido, etag, nullptr);
            }
            return validada(json(200, l.texto), pedido, l.etag, documento_gzip(palco, l.texto));
        }
        if (pedido.metodo == "POST") return gravar(palco, pedido);
        // A 405 has no body and lists the allowed methods.
        RespostaHttp r;
        r.status = 405;
        r.cabecalhos.emplace_back("allow", "GET,HEAD,POST");
        return r;
    }
    nucleo::AssetMatch a = palco.assets.resolve(caminho);
    if (!a.asset) return texto(404, "não encontrado");
    RespostaHttp r;
    r.cabecalhos.emplace_back("content-type", std::string(a.mime));
    // No dono is set: corpo views the asset's bytes directly.
    r.corpo = a.asset->bytes;
    // An asset without sha256 gets no etag, no 304 and no gzip copy.
    if (a.asset->sha256.empty()) return r;
    // The etag is the first 32 characters of the sha256 text, quoted.
    std::string etag = "\"" + std::string(a.asset->sha256.substr(0, 32)) + "\"";
    return validada(std::move(r), pedido, etag, asset_gzip(palco, a.asset, a.mime));
}

}  // namespace

// Returns the first header with exactly this name. Names are stored in lower case, so callers ask
// in lower case. The pointer is valid only while cabecalhos is unchanged.
const std::string_view* Pedido::cabecalho(std::string_view nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (n == nome) return &v;
    return nullptr;
}

// Parameters after ';' are ignored, and the type and subtype compare without case. Example:
// "Application/Problem+JSON; charset=utf-8" is JSON. The subtype "+json" on its own, only five
// characters long, is not.
bool tipo_json(std::string_view content_type) {
    std::string_view essencia = aparar(content_type.substr(0, content_type.find(';')));
    auto barra = essencia.find('/');
    if (barra == std::string_view::npos) return false;
    std::string_view tipo = essencia.substr(0, barra), subtipo = essencia.substr(barra + 1);
    if (!iguais_sem_caixa(tipo, "application")) return false;
    if (iguais_sem_caixa(subtipo, "json")) return true;
    return subtipo.size() > 5 && iguais_sem_caixa(subtipo.substr(subtipo.size() - 5), "+json");
}

std::optional<std::optional<std::string>> parametro_da_query(std::string_view query, std::string_view nome) {
    // An empty query means there is no parameter at all, which is a valid query: the result is an
    // inner none, not a failure.
    if (query.empty()) return std::optional<std::string>();
    // The URL library's query parser measures its input up to a NUL byte, whatever length it
    // is given, and the request target is not NUL-terminated: it gets a terminated copy. A raw
    // NUL cannot be part of a valid query anyway.
    if (query.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string copia(query);
    auto lista = boost::urls::parse_query(copia);
    if (!lista) return std::nullopt;
    // The true argument decodes '+' as a space.
    boost::urls::encoding_opts mais_e_espaco(true);
    std::optional<std::string> achado;
    // Every pair is decoded and checked, even after a match. One bad pair anywhere refuses the
    // whole query.
    for (auto p : *lista) {
        std::string chave = p.key.decode(mais_e_espaco);
        std::string valor = p.has_value ? p.value.decode(mais_e_espaco) : std::string();
        if (!utf8_valido(chave) || !utf8_valido(valor)) return std::nullopt;
        if (!achado && chave == nome) achado = std::move(valor);
    }
    return achado;
}

std::optional<std::optional<std::string>> chave_apresentada(const Pedido& pedido) {
    auto q = pedido.alvo.find('?');
    std::string_view query = q == std::string_view::npos ? std::string_view() : pedido.alvo.substr(q + 1);
    // The query is always decoded first, so an undecodable query fails even when the header
    // carries a key.
    auto da_query = parametro_da_query(query, "chave");
    if (!da_query) return std::nullopt;
    // A header with other bytes is ignored rather than refused, and the query's value is used
    // instead.
    if (const std::string_view* h = pedido.cabecalho("x-remote-key"); h && visivel_ou_tab(*h))
        return std::optional<std::string>(std::string(*h));
    return da_query;
}

bool host_aceito(std::string_view host) {
    if (host.empty()) return false;
    std::string nome;
    if (host.front() == '[') {
        auto fecha = host.find(']');
        if (fecha == std::string_view::npos) return false;
        nome = host.substr(1, fecha - 1);
        std::string_view resto = host.substr(fecha + 1);
        // After ']' only nothing, or ':' followed by digits, may follow.
        if (!resto.empty() && (resto[0] != ':' || resto.find_first_not_of("0123456789", 1) != std::string_view::npos))
            return false;
        in6_addr a6{};
        return ::inet_pton(AF_INET6, nome.c_str(), &a6) == 1;
    }
    auto dois_pontos = host.find(':');
    nome = host.substr(0, dois_pontos);
    if (dois_pontos != std::string_view::npos &&
        host.substr(dois_pontos + 1).find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (iguais_sem_caixa(nome, "localhost")) return true;
    in_addr a4{};
    return ::inet_pton(AF_INET, nome.c_str(), &a4) == 1;
}

namespace {
std::optional<RespostaHttp> host_recusado(const Pedido& pedido) {
    // no Host at all is a client of its own (HTTP/1.0, a tool), not a page in a browser
    const std::string_view* host = pedido.cabecalho("host");
    // Surrounding spaces and tabs are trimmed before the check.
    if (!host || host_aceito(aparar(*host))) return std::nullopt;
    return texto(421, "este servidor só atende pelo próprio endereço");
}
}  // namespace

// Only a POST to the API path is checked for its key here; every other request is checked only for
// its host. Each refusal carries the security headers.
std::optional<RespostaHttp> recusar_antes_do_corpo(Compartilhado& palco, const Pedido& cabecalho) {
    if (auto r = host_recusado(cabecalho)) return com_seguranca(std::move(*r));
    std::string_view caminho = cabecalho.alvo.substr(0, cabecalho.alvo.find('?'));
    if (caminho != k_caminho_api || cabecalho.metodo != "POST") return std::nullopt;
    auto query_ok = chave_apresentada(cabecalho);
    if (!query_ok) return com_seguranca(texto(400, "Failed to deserialize query string"));
    if (auto r = conferir_chave(palco, cabecalho, *query_ok)) return com_seguranca(std::move(*r));
    return std::nullopt;
}

RespostaHttp atender(Compartilhado& palco, const Pedido& pedido) {
    // The host is checked again because a request let through before its body is judged whole
    // here.
    if (auto r = host_recusado(pedido)) return com_seguranca(std::move(*r));
    return com_seguranca(rotear(palco, pedido));
}

// Appends to the header list without looking for existing entries, so each response should pass
// through here once.
RespostaHttp com_seguranca(RespostaHttp r) {
    // the pages' own inline bootstrap scripts and style attributes need 'unsafe-inline'; the
    // camera preview plays a local stream; everything else comes from this server
    static const std::string k_politica =
        "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' data: blob:; media-src 'self' blob: mediastream:; font-src 'self' data:; "
        "connect-src 'self'; worker-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'self'; "
        "frame-ancestors 'none'";
    r.cabecalhos.emplace_back("x-content-type-options", "nosniff");
    r.cabecalhos.emplace_back("content-security-policy", k_politica);
    r.cabecalhos.emplace_back("x-frame-options", "DENY");
    // the page address carries the key: it never goes out as a referrer
    r.cabecalhos.emplace_back("referrer-policy", "no-referrer");
    return r;
}

// Any code not listed here gets "Unknown".
std::string_view texto_do_status(int status) {
    switch (status) {
        case 200: return "OK";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 421: return "Misdirected Request";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
    }
    return "Unknown";
}

}  // namespace palco
