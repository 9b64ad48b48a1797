/*
 * Runs the HTTP/2 protocol for one connection on an nghttp2 server session, with byte buffers on
 * both sides: receber feeds client bytes in, and the session's callbacks build a Fluxo per request
 * stream, keyed by stream id. When a stream's headers or body end, the request is answered and its
 * response is queued. produzir then drains the frames nghttp2 wants to send. Every request or
 * answer byte held is charged three ways at once: to the stream, to this connection's counters
 * (corpos_, cabecalhos_, respostas_) and to the process budgets in palco_. soltar_pedido and
 * descartar give those charges back, so each return must mirror a charge taken.
 */
#include <palco/rede/quadros_h2.h>

#include <palco/rede/limites.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace palco::rede {

namespace {
QuadrosH2* de(void* u) { return static_cast<QuadrosH2*>(u); }
}  // namespace

QuadrosH2::QuadrosH2(Compartilhado& palco, std::string cliente) : palco_(palco), cliente_(std::move(cliente)) {}

QuadrosH2::~QuadrosH2() {
    // The session goes first; the loop then frees each remaining stream, returning its request and
    // answer bytes.
    if (sessao_) nghttp2_session_del(sessao_);
    // what the streams still hold goes back to the process's budgets
    while (!fluxos_.empty()) descartar(fluxos_.begin());
}

bool QuadrosH2::iniciar() {
    nghttp2_session_callbacks* cb = nullptr;
    // The callbacks object is only needed to create the session, so it is freed right after,
    // whether or not creation succeeded.
    if (nghttp2_session_callbacks_new(&cb) != 0) return false;
    nghttp2_session_callbacks_set_on_begin_headers_callback(cb, &QuadrosH2::ao_iniciar_cabecalhos);
    nghttp2_session_callbacks_set_on_header_callback(cb, &QuadrosH2::ao_cabecalho);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(cb, &QuadrosH2::ao_dados);
    nghttp2_session_callbacks_set_on_frame_recv_callback(cb, &QuadrosH2::ao_quadro);
    nghttp2_session_callbacks_set_on_stream_close_callback(cb, &QuadrosH2::ao_fechar_fluxo);
    int rv = nghttp2_session_server_new(&sessao_, cb, this);
    nghttp2_session_callbacks_del(cb);
    if (rv != 0) return false;
    // These are only queued here and go out on the first produzir; the initial window is 1 MiB (1
    // << 20).
    nghttp2_settings_entry ajustes[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, k_fluxos_por_conexao},
                                        {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, 1 << 20},
                                        {NGHTTP2_SETTINGS_MAX_HEADER_LIST_SIZE, k_limite_cabecalhos}};
    return nghttp2_submit_settings(sessao_, NGHTTP2_FLAG_NONE, ajustes, std::size(ajustes)) == 0;
}

bool QuadrosH2::receber(const std::uint8_t* dados, std::size_t n) {
    // A negative result is a fatal session error, including a callback returning
    // NGHTTP2_ERR_CALLBACK_FAILURE; a stream-level failure only resets that stream.
    return nghttp2_session_mem_recv(sessao_, dados, n) >= 0;
}

bool QuadrosH2::produzir(std::string& saida, std::size_t ate) {
    while (saida.size() < ate) {
        const std::uint8_t* d = nullptr;
        // Each chunk is appended whole, so saida can end past `ate`. The pointer d is good only
        // until the next call, which is why it is copied at once.
        ssize_t n = nghttp2_session_mem_send(sessao_, &d);
        if (n < 0) return false;
        if (n == 0) break;
        saida.append(reinterpret_cast<const char*>(d), std::size_t(n));
    }
    return true;
}

bool QuadrosH2::terminou() const { return !nghttp2_session_want_read(sessao_) && !nghttp2_session_want_write(sessao_); }

int QuadrosH2::ao_iniciar_cabecalhos(nghttp2_session*, const nghttp2_frame* f, void* u) {
    // operator[] creates a default Fluxo only for a request's opening HEADERS; ao_cabecalho
    // ignores fields on streams without one.
    if (f->hd.type == NGHTTP2_HEADERS && f->headers.cat == NGHTTP2_HCAT_REQUEST) de(u)->fluxos_[f->hd.stream_id];
    return 0;
}

int QuadrosH2::ao_cabecalho(nghttp2_session*, const nghttp2_frame* f, const std::uint8_t* nome, std::size_t nn,
                            const std::uint8_t* valor, std::size_t nv, std::uint8_t, void* u) {
    QuadrosH2* eu = de(u);
    auto it = eu->fluxos_.find(f->hd.stream_id);
    if (it == eu->fluxos_.end()) return 0;
    // a field costs what it costs in the header table: a one-byte reference to a large table
    // entry must not buy a large header list
    Fluxo& fluxo = it->second;
    // The 32 is HPACK's per-entry overhead. For example, "host" with an 11-byte value costs 4 + 11
    // + 32 = 47. The process reservation is tried last, so it is taken only when the three local
    // checks pass and is recorded just below.
    std::size_t custo = nn + nv + 32;
    if (fluxo.bytes_cabecalhos + custo > k_limite_cabecalhos || ++fluxo.campos > k_campos_por_pedido ||
        eu->cabecalhos_ + custo > k_cabecalhos_por_conexao || !eu->reservar_pedido(custo)) {
        eu->descartar(it);
        return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;  // nghttp2 resets the stream
    }
    fluxo.bytes_cabecalhos += custo;
    eu->cabecalhos_ += custo;
    ++eu->progresso_;
    std::string_view n(reinterpret_cast<const char*>(nome), nn), v(reinterpret_cast<const char*>(valor), nv);
    // :authority is kept as a host field; :method and :path go to their own members, and any other
    // pseudo-header is dropped.
    if (n == ":method") fluxo.metodo = v;
    else if (n == ":path") fluxo.alvo = v;
    else if (n == ":authority") fluxo.cabecalhos.emplace_back("host", v);
    else if (!n.empty() && n[0] != ':') fluxo.cabecalhos.emplace_back(n, v);
    return 0;
}

int QuadrosH2::ao_dados(nghttp2_session* s, std::uint8_t, std::int32_t id, const std::uint8_t* d, std::size_t n,
                        void* u) {
    QuadrosH2* eu = de(u);
    auto it = eu->fluxos_.find(id);
    if (it == eu->fluxos_.end()) return 0;
    Fluxo& f = it->second;
    // Data for a stream already over the limit, or already refused on its headers, is accepted by
    // nghttp2 but not kept.
    if (f.grande || f.respondido) return 0;
    if (f.corpo.size() + n > k_limite_corpo) {
        // Past the limit the body is given up rather than the stream: the bytes held so far are
        // returned and the request is still answered, marked as too large.
        f.grande = true;
        eu->corpos_ -= f.corpo.size();
        eu->palco_.pedidos.devolver(f.corpo.size());
        std::string().swap(f.corpo);
        return 0;
    }
    // every stream may carry a body up to the limit, but not all of them at once, and not all
    // connections at once
    if (eu->corpos_ + n > k_corpos_por_conexao || !eu->reservar_pedido(n)) {
        // descartar erases the stream, so f is not touched after this; the later close callback
        // then finds nothing.
        eu->descartar(it);
        nghttp2_submit_rst_stream(s, NGHTTP2_FLAG_NONE, id, NGHTTP2_REFUSED_STREAM);
        return 0;
    }
    f.corpo.append(reinterpret_cast<const char*>(d), n);
    eu->corpos_ += n;
    ++eu->progresso_;
    return 0;
}

bool QuadrosH2::reservar_pedido(std::size_t n) { return palco_.pedidos.reservar(n); }

int QuadrosH2::ao_quadro(nghttp2_session*, const nghttp2_frame* f, void* u) {
    // END_STREAM on either frame type ends the request. A HEADERS frame that carries it never
    // reaches cabecalho_completo, because there is no body to wait for.
    if ((f->hd.type == NGHTTP2_HEADERS || f->hd.type == NGHTTP2_DATA) && (f->hd.flags & NGHTTP2_FLAG_END_STREAM))
        return de(u)->responder(f->hd.stream_id);
    if (f->hd.type == NGHTTP2_HEADERS && f->headers.cat == NGHTTP2_HCAT_REQUEST)
        de(u)->cabecalho_completo(f->hd.stream_id);
    return 0;
}

void QuadrosH2::cabecalho_completo(std::int32_t id) {
    auto it = fluxos_.find(id);
    if (it == fluxos_.end()) return;
    Fluxo& f = it->second;
    Pedido p;
    p.metodo = f.metodo;
    p.alvo = f.alvo;
    p.cliente = cliente_;
    for (const auto& [n, v] : f.cabecalhos) p.cabecalhos.emplace_back(n, v);
    // Only the headers are checked here. When they pass, conferida records that a POST's key has
    // already been let through.
    auto recusa = recusar_antes_do_corpo(palco_, p);
    if (!recusa) {
        f.conferida = f.metodo == "POST";
        return;
    }
    // answered now; whatever body follows is dropped as it comes
    f.respondido = true;
    f.resposta = std::move(*recusa);
    std::string metodo = f.metodo;
    soltar_pedido(f);
    enviar(id, f, metodo);
}

int QuadrosH2::ao_fechar_fluxo(nghttp2_session*, std::int32_t id, std::uint32_t, void* u) {
    auto it = de(u)->fluxos_.find(id);
    // Closing is the only place an answered stream is erased. Until then its map node stays where
    // it is, so the Fluxo pointer given to ler_corpo stays valid.
    if (it != de(u)->fluxos_.end()) de(u)->descartar(it);
    return 0;
}

ssize_t QuadrosH2::ler_corpo(nghttp2_session*, std::int32_t, std::uint8_t* buf, std::size_t tam, std::uint32_t* flags,
                             nghttp2_data_source* fonte, void* u) {
    auto* f = static_cast<Fluxo*>(fonte->ptr);
    std::size_t n = std::min(tam, f->resposta.corpo.size() - f->enviado);
    std::memcpy(buf, f->resposta.corpo.data() + f->enviado, n);
    f->enviado += n;
    // EOF is flagged once every byte is handed over; enviar never installs this reader for an
    // empty body.
    if (f->enviado == f->resposta.corpo.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
    if (n > 0) ++static_cast<QuadrosH2*>(u)->progresso_;
    return ssize_t(n);
}

void QuadrosH2::soltar_pedido(Fluxo& f) {
    corpos_ -= f.corpo.size();
    cabecalhos_ -= f.bytes_cabecalhos;
    palco_.pedidos.devolver(f.corpo.size() + f.bytes_cabecalhos);
    // Swapping with empty objects frees their memory, not just their contents. Zeroing
    // bytes_cabecalhos and emptying corpo make a second call return nothing, so descartar after
    // responder does not return bytes twice.
    std::string().swap(f.corpo);
    std::vector<std::pair<std::string, std::string>>().swap(f.cabecalhos);
    f.bytes_cabecalhos = 0;
}

void QuadrosH2::descartar(Iterador it) {
    soltar_pedido(it->second);
    respostas_ -= it->second.resposta_reservada;
    palco_.respostas.devolver(it->second.resposta_reservada);
    fluxos_.erase(it);
}

int QuadrosH2::responder(std::int32_t id) {
    auto it = fluxos_.find(id);
    if (it == fluxos_.end()) return 0;
    Fluxo& f = it->second;
    if (f.respondido) return 0;
    Pedido p;
    p.metodo = f.metodo;
    p.alvo = f.alvo;
    p.cliente = cliente_;
    for (const auto& [n, v] : f.cabecalhos) p.cabecalhos.emplace_back(n, v);
    // The body is copied into the request; the stream's own copy is released by soltar_pedido
    // below.
    p.corpo = f.corpo;
    p.corpo_grande = f.grande;
    p.chave_conferida = f.conferida;
    f.resposta = atender(palco_, p);
    f.respondido = true;
    ++concluidos_;
    ++progresso_;
    std::string metodo = f.metodo;
    // the request is answered: its bytes go now, not when the answer has gone out
    soltar_pedido(f);
    return enviar(id, f, metodo);
}

int QuadrosH2::enviar(std::int32_t id, Fluxo& f, const std::string& metodo) {
    // A HEAD answer sends no body, but its content-length still states the full size.
    bool com_corpo = metodo != "HEAD" && !f.resposta.corpo.empty();
    // an answer waits in memory until the client opens its window for it: each connection and
    // the whole process hold only so much (shared bytes, such as the document, count for each
    // answer that waits on them: what is bounded is what a stalled client can pin)
    std::size_t n = com_corpo ? f.resposta.corpo.size() : 0;
    // If the connection's limit is what fails, the process budget is never asked, so the 503 path
    // holds no reservation to give back.
    if (n > 0 && (respostas_ + n > k_respostas_por_conexao || !palco_.respostas.reservar(n))) {
        f.resposta = com_seguranca(RespostaHttp{503, {{"retry-after", "1"}}, nullptr, {}});
        com_corpo = false;
        n = 0;
    }
    // The reservation is kept on the stream until descartar returns it at close.
    f.resposta_reservada = n;
    respostas_ += n;

    std::string status = std::to_string(f.resposta.status);
    std::string tamanho = std::to_string(f.resposta.corpo.size());
    std::vector<nghttp2_nv> nv;
    auto par = [&nv](const std::string& n, const std::string& v) {
        // Each entry only points into strings that must still be alive when
        // nghttp2_submit_response is called.
        nv.push_back({reinterpret_cast<std::uint8_t*>(const_cast<char*>(n.data())),
                      reinterpret_cast<std::uint8_t*>(const_cast<char*>(v.data())), n.size(), v.size(),
                      NGHTTP2_NV_FLAG_NONE});
    };
    static const std::string k_status = ":status", k_tamanho = "content-length";
    par(k_status, status);
    for (const auto& [nome, v] : f.resposta.cabecalhos) par(nome, v);
    // A 304 gets no content-length, as in the HTTP/1.1 session.
    if (f.resposta.status != 304) par(k_tamanho, tamanho);
    nghttp2_data_provider provedor{};
    provedor.source.ptr = &f;
    provedor.read_callback = &QuadrosH2::ler_corpo;
    // A failed submit returns NGHTTP2_ERR_CALLBACK_FAILURE, which ends the session when responder
    // is running inside ao_quadro.
    return nghttp2_submit_response(sessao_, id, nv.data(), nv.size(), com_corpo ? &provedor : nullptr) == 0
               ? 0
               : NGHTTP2_ERR_CALLBACK_FAILURE;
}

}  // namespace palco::rede
