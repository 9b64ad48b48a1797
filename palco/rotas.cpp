#include <palco/rotas.h>

#include <nucleo/event_emitter.h>
#include <nucleo/json_depth.h>
#include <palco/pareamento.h>

#include <boost/url/parse_query.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace palco {

namespace {

const std::string k_json = "application/json";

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
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
        else return false;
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

bool visivel_ou_tab(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u <= 0x7E);
    });
}

bool iguais_sem_caixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view aparar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void registrar_linha(const std::string& linha) {
    std::string s = linha + "\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, s.data(), s.size());
}

RespostaHttp texto(int status, std::string corpo, std::string tipo = "text/plain; charset=utf-8") {
    RespostaHttp r;
    r.status = status;
    r.cabecalhos.emplace_back("content-type", std::move(tipo));
    r.dono = std::make_shared<const std::string>(std::move(corpo));
    r.corpo = *r.dono;
    return r;
}

RespostaHttp json(int status, std::shared_ptr<const std::string> corpo) {
    RespostaHttp r;
    r.status = status;
    r.cabecalhos.emplace_back("content-type", k_json);
    r.dono = std::move(corpo);
    r.corpo = *r.dono;
    return r;
}

RespostaHttp gravar(Compartilhado& palco, const Pedido& pedido) {
    // the body and query are read before the key is looked at
    if (pedido.corpo_grande) return texto(413, "Failed to buffer the request body: length limit exceeded");
    auto query_ok = chave_apresentada(pedido);
    if (!query_ok) return texto(400, "Failed to deserialize query string");
    const std::string_view* tipo = pedido.cabecalho("content-type");
    if (!tipo || !tipo_json(*tipo)) return texto(415, "Expected request with `Content-Type: application/json`");
    if (nucleo::json_too_deep(pedido.corpo))
        return texto(400, "Failed to parse the request body as JSON: nested deeper than " +
                              std::to_string(nucleo::k_max_json_depth) + " levels");
    Json patch = Json::parse(pedido.corpo.begin(), pedido.corpo.end(), nullptr, false);
    if (patch.is_discarded()) return texto(400, "Failed to parse the request body as JSON");

    // an address that spent its wrong-key allowance waits, whatever key it presents now:
    // answering a right key here would let guessing go on at full speed
    if (auto bloqueio = palco.tentativas.bloqueado(pedido.cliente)) {
        if (bloqueio->primeiro)
            registrar_linha("[palco] chaves erradas demais de " + std::string(pedido.cliente) +
                            ": escritas recusadas por um tempo");
        static const auto k_espera = std::make_shared<const std::string>(serializar(
            Json{{"erro", "tentativas"}, {"mensagem", "Tentativas demais. Leia o QR code do palco e tente de novo."}}));
        RespostaHttp r = json(429, k_espera);
        r.cabecalhos.emplace_back("retry-after", std::to_string(bloqueio->segundos));
        return r;
    }
    const std::optional<std::string>& chave = *query_ok;
    if (!chave || !chaves_iguais(*chave, palco.chave)) {
        palco.tentativas.errou(pedido.cliente);
        static const auto k_recusa = std::make_shared<const std::string>(
            serializar(Json{{"erro", "chave"}, {"mensagem", "Leia o QR code do palco."}}));
        return json(401, k_recusa);
    }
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
    if (r.tipo == ResultadoPatch::Tipo::aplicado) {
        if (nucleo::EventEmitter* app = palco.aplicacao.load(std::memory_order_acquire)) {
            try {
                app->emit_event("palco:estado", *r.texto);
            } catch (...) {
                // the write stays accepted
            }
        }
    }
    return json(200, std::move(r.texto));
}

RespostaHttp rotear(Compartilhado& palco, const Pedido& pedido) {
    std::string_view caminho = pedido.alvo.substr(0, pedido.alvo.find('?'));
    if (caminho == k_caminho_api) {
        if (pedido.metodo == "GET" || pedido.metodo == "HEAD") return json(200, palco.store->ler_texto());
        if (pedido.metodo == "POST") return gravar(palco, pedido);
        RespostaHttp r;
        r.status = 405;
        r.cabecalhos.emplace_back("allow", "GET,HEAD,POST");
        return r;
    }
    nucleo::AssetMatch a = palco.assets.resolve(caminho);
    if (!a.asset) return texto(404, "não encontrado");
    RespostaHttp r;
    r.cabecalhos.emplace_back("content-type", std::string(a.mime));
    r.corpo = a.asset->bytes;
    return r;
}

void variar(RespostaHttp& r) {
    r.cabecalhos.emplace_back("vary", "origin, access-control-request-method, access-control-request-headers");
}

}  // namespace

const std::string_view* Pedido::cabecalho(std::string_view nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (n == nome) return &v;
    return nullptr;
}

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
    if (query.empty()) return std::optional<std::string>();
    // The URL library's query parser measures its input up to a NUL byte, whatever length it
    // is given, and the request target is not NUL-terminated: it gets a terminated copy. A raw
    // NUL cannot be part of a valid query anyway.
    if (query.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string copia(query);
    auto lista = boost::urls::parse_query(copia);
    if (!lista) return std::nullopt;
    boost::urls::encoding_opts mais_e_espaco(true);
    std::optional<std::string> achado;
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
    auto da_query = parametro_da_query(query, "chave");
    if (!da_query) return std::nullopt;
    if (const std::string_view* h = pedido.cabecalho("x-remote-key"); h && visivel_ou_tab(*h))
        return std::optional<std::string>(std::string(*h));
    return da_query;
}

RespostaHttp atender(Compartilhado& palco, const Pedido& pedido) {
    // preflight: answered here, before any route
    if (pedido.metodo == "OPTIONS" && pedido.cabecalho("access-control-request-method")) {
        RespostaHttp r;
        r.cabecalhos.emplace_back("access-control-allow-origin", "*");
        r.cabecalhos.emplace_back("access-control-allow-methods", "*");
        r.cabecalhos.emplace_back("access-control-allow-headers", "*");
        variar(r);
        return r;
    }
    return com_cors(rotear(palco, pedido));
}

RespostaHttp com_cors(RespostaHttp r) {
    r.cabecalhos.emplace_back("access-control-allow-origin", "*");
    r.cabecalhos.emplace_back("access-control-expose-headers", "*");
    variar(r);
    return r;
}

std::string_view texto_do_status(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
    }
    return "Unknown";
}

}  // namespace palco
