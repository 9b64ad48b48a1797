/*
 * Runs the phone-facing stage server. iniciar_palco opens the plain listener and tries to set up
 * HTTPS material and a second listener, then builds the shared state (store, key, session) and
 * hands both descriptors to a Servidor. The Servidor's background thread runs one io_context per
 * hardware thread. Accepts and their retry timers live on the first context, and each accepted
 * socket is placed round-robin on a context. A connection must get a per-address slot from Vagas
 * before any byte is read. StageHandle owns the Servidor, so destroying the handle stops every
 * context and joins the thread.
 */
#include <palco/servidor.h>

#include <palco/certificado.h>
#include <palco/pareamento.h>
#include <palco/rotas.h>

#include <nucleo/event_emitter.h>
#include <palco/rede/detector.h>
#include <palco/rede/escuta.h>
#include <palco/rede/tls.h>
#include <palco/rede/vagas.h>

#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace palco {

using namespace rede;

class Servidor {
public:
    // The descriptors are adopted, not opened here, and an fd_https of -1 leaves https_ closed,
    // which rodar checks. http_ and https_ are declared after ioc_, so *ioc_[0] already exists
    // when they are built; reordering the members would hand them a context that is not yet
    // constructed.
    Servidor(std::shared_ptr<Compartilhado> p, int fd_http, int fd_https, std::optional<MaterialHttps> material)
        : palco_(std::move(p)),
          ioc_(criar_contextos()),
          http_(*ioc_[0]),
          https_(*ioc_[0]),
          material_(std::move(material)) {
        http_.assign(tcp::v4(), fd_http);
        if (fd_https >= 0) https_.assign(tcp::v4(), fd_https);
    }

    // Stopping every context makes ioc_[0]->run() return in rodar, which then stops and joins the
    // worker threads, so joining thread_ here waits for all of them.
    ~Servidor() {
        for (auto& c : ioc_) c->stop();
        if (thread_.joinable()) thread_.join();
    }

    void iniciar() {
        // The thread captures this, so the Servidor must outlive it; the destructor's join
        // guarantees that.
        thread_ = std::thread([this] { rodar(); });
    }

private:
    void rodar() {
        if (https_.is_open()) {
            // The variant holds either the SSL context at index 0 or an error text; on error the
            // HTTPS listener is closed and only plain HTTP is served.
            auto ctx = contexto_tls(*material_);
            if (auto* erro = std::get_if<std::string>(&ctx)) {
                registrar("[palco] https não subiu: " + *erro);
                beast::error_code ec;
                https_.close(ec);
            } else {
                tls_ = std::move(std::get<0>(ctx));
                aceitar(https_, true);
            }
        }
        aceitar(http_, false);
        // one event loop per worker thread; each connection lives on one of them, so its
        // handlers never run concurrently and need no strand
        std::vector<std::thread> outros;
        // Work guards keep a context's run() from returning while it has nothing to do, for
        // example a worker with no connections yet, so only stop() ends the loops.
        std::vector<asio::executor_work_guard<asio::io_context::executor_type>> trabalho;
        for (auto& c : ioc_) trabalho.push_back(asio::make_work_guard(*c));
        for (std::size_t i = 1; i < ioc_.size(); ++i) outros.emplace_back([this, i] { ioc_[i]->run(); });
        // ioc_[0] runs on this thread and carries the acceptors and retry timers, so every accept
        // handler, proximo_ and falhas_ stay on one thread.
        ioc_[0]->run();
        // Reached once the destructor stops ioc_[0]; stopping the rest lets the joins below
        // finish.
        for (auto& c : ioc_) c->stop();
        for (auto& t : outros) t.join();
    }

    void aceitar(tcp::acceptor& escuta, bool tls) {
        // Round-robin placement shared by both listeners: with four contexts, successive accepts
        // go to contexts 0, 1, 2, 3, then 0 again. The accepted socket belongs to destino, so its
        // handlers run there.
        asio::io_context& destino = *ioc_[proximo_++ % ioc_.size()];
        escuta.async_accept(destino, [this, &escuta, tls](beast::error_code ec, tcp::socket s) {
            // Aborted means the acceptor was closed or its context stopped, so the listener is not
            // re-armed.
            if (ec == asio::error::operation_aborted) return;
            if (ec) return esperar_e_aceitar(escuta, tls, ec);
            // A success ends the run of failures, so the next failure is logged again and backs
            // off from the start.
            falhas_[tls] = 0;
            receber(std::move(s), tls);
            // Re-arms the accept for the next connection only after this one is handed off.
            aceitar(escuta, tls);
        });
    }

    // Whatever made accept fail (out of descriptors, the network going down, an aborted
    // connection) may pass: the listener never stops for good. Logged once per run of failures.
    void esperar_e_aceitar(tcp::acceptor& escuta, bool tls, const beast::error_code& ec) {
        // Indexed by the bool: slot 0 for plain, slot 1 for TLS.
        int& falhas = falhas_[tls];
        if (falhas++ == 0)
            registrar(std::string(tls ? "[palco] https: " : "[palco] servidor: ") + "aceitar falhou (" + ec.message() +
                      "); tentando de novo");
        // The delay doubles with each failure in a row, up to 64 times the base, then is capped at
        // the maximum. After the increment above, falhas is 1 on the first failure (1x), 3 on the
        // third (4x), and 7 or more from the seventh on (64x).
        auto espera = std::min<std::chrono::milliseconds>(k_espera_aceitar * (1 << std::min(falhas - 1, 6)),
                                                          k_espera_aceitar_maxima);
        // The timer sits on ioc_[0], so the re-arming aceitar runs on the accept thread. The
        // shared_ptr captured in the handler keeps the timer alive until it fires.
        auto timer = std::make_shared<asio::steady_timer>(*ioc_[0], espera);
        timer->async_wait([this, &escuta, tls, timer](beast::error_code e) {
            if (e != asio::error::operation_aborted) aceitar(escuta, tls);
        });
    }

    void receber(tcp::socket s, bool tls) {
        beast::error_code ignorado;
        // Fails when the peer has already gone; the socket then just closes when it goes out of
        // scope.
        auto ponta = s.remote_endpoint(ignorado);
        if (ignorado) return;
        // Slots are counted by the peer's address text, against both the process-wide cap and the
        // per-address cap.
        std::shared_ptr<Vaga> vaga = vagas_->admitir(ponta.address().to_string());
        if (!vaga) return;  // every connection that could make room is busy: this one closes
        ::fcntl(s.native_handle(), F_SETFD, FD_CLOEXEC);
        s.set_option(tcp::no_delay(true), ignorado);
        if (tls) {
            auto stream = std::make_shared<Tls>(beast::tcp_stream(std::move(s)), *tls_);
            // The eviction callback holds only a weak_ptr, so it never keeps a finished connection
            // alive. It runs on the connection's own executor, so it does not race the
            // connection's handlers.
            vaga->ao_despejar(
                [fraco = std::weak_ptr<Tls>(stream)] {
                    if (auto st = fraco.lock()) fechar(*st);
                },
                stream->get_executor());
            // Bounds how long a client may take to finish the TLS handshake.
            beast::get_lowest_layer(*stream).expires_after(k_inicio);
            // The handler owns the stream, the shared state and the slot, so the slot stays taken
            // until the handshake fails or apos_handshake takes over.
            stream->async_handshake(ssl::stream_base::server, [stream, p = palco_, vaga](beast::error_code e) {
                if (e) return fechar(*stream);
                apos_handshake(stream, p, vaga);
            });
        } else {
            std::make_shared<Detector<beast::tcp_stream>>(beast::tcp_stream(std::move(s)), palco_, std::move(vaga),
                                                          false)
                ->iniciar();
        }
    }

    std::shared_ptr<Compartilhado> palco_;
    // Makes one context per hardware thread, and still one when hardware_concurrency answers 0.
    // The hint of 1 tells asio that each context is run by a single thread.
    static std::vector<std::unique_ptr<asio::io_context>> criar_contextos() {
        std::vector<std::unique_ptr<asio::io_context>> v;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            v.push_back(std::make_unique<asio::io_context>(1));
        return v;
    }

    std::vector<std::unique_ptr<asio::io_context>> ioc_;
    std::size_t proximo_ = 0;  // touched only by the accept handlers, which run on ioc_[0]
    int falhas_[2] = {0, 0};   // accept failures in a row, plain and TLS; same thread
    // The per-address cap is never larger than the process-wide cap.
    std::shared_ptr<Vagas> vagas_ = std::make_shared<Vagas>(
        conexoes_para_o_processo(), std::min(k_conexoes_por_endereco, conexoes_para_o_processo()));
    tcp::acceptor http_;
    tcp::acceptor https_;
    std::optional<MaterialHttps> material_;
    std::unique_ptr<ssl::context> tls_;
    std::thread thread_;
};

StageHandle::~StageHandle() = default;

const std::string& StageHandle::chave() const { return compartilhado_->chave; }

RemoteStateStore& StageHandle::store() const { return *compartilhado_->store; }

// Stores the pointer only while the slot still holds null, so once an emitter is set later calls
// change nothing. acq_rel pairs with the acquire load in anunciar_escrita_da_mesa.
void StageHandle::entregar_aplicacao(nucleo::EventEmitter* aplicacao) {
    nucleo::EventEmitter* vazio = nullptr;
    compartilhado_->aplicacao.compare_exchange_strong(vazio, aplicacao, std::memory_order_acq_rel);
}

void StageHandle::anunciar_escrita_da_mesa(const std::string& documento) const {
    // The acquire load makes the emitter stored by entregar_aplicacao visible. Any exception from
    // the emit is swallowed, so a desk write never fails because of it.
    if (nucleo::EventEmitter* app = compartilhado_->aplicacao.load(std::memory_order_acquire)) {
        try {
            app->emit_event("palco:mesa", documento);
        } catch (...) {
            // the mirror still catches up on its next read
        }
    }
}

std::variant<std::unique_ptr<StageHandle>, std::string> iniciar_palco(nucleo::AssetTable assets) {
    // a write to a peer that went away must be an error, not the end of the process
    ::signal(SIGPIPE, SIG_IGN);
    // connections, the window engine, the sound server and Downloads share one descriptor table
    subir_limite_de_descritores();

    // Passing 0 lets the system pick the port; abrir_escuta writes the chosen one back.
    std::uint16_t porta = 0;
    auto http = abrir_escuta(porta);
    if (auto* erro = std::get_if<std::string>(&http)) return *erro;
    int fd_http = std::get<int>(http);

    std::optional<MaterialHttps> material;
    // If material cannot be generated, material stays empty and the server runs HTTP only.
    auto gerado = gerar_material_https(endereco_lan());
    if (auto* m = std::get_if<MaterialHttps>(&gerado)) material = std::move(*m);

    int fd_https = -1;
    std::optional<std::uint16_t> porta_https;
    if (material) {
        std::uint16_t p = 0;
        auto https = abrir_escuta(p);
        if (auto* fd = std::get_if<int>(&https)) {
            fd_https = *fd;
            porta_https = p;
        } else {
            // With no HTTPS listener the material is dropped, so the server never tries TLS and
            // porta_https stays empty.
            material.reset();
        }
    }

    auto compartilhado = std::make_shared<Compartilhado>(assets);
    // The initial document carries the HTTPS port, or null when there is none.
    compartilhado->store = std::make_shared<RemoteStateStore>(documento_inicial(porta_https));
    // Key or session generation may throw; the listeners are closed so their descriptors do not
    // leak, and the exception text becomes the error result.
    try {
        compartilhado->chave = gerar_chave();
        compartilhado->sessao = gerar_sessao();
    } catch (const std::exception& e) {
        ::close(fd_http);
        if (fd_https >= 0) ::close(fd_https);
        return std::string(e.what());
    }

    // Built with new because the constructor is private and only this friend function may call it.
    std::unique_ptr<StageHandle> handle(new StageHandle());
    handle->compartilhado_ = compartilhado;
    handle->porta_ = porta;
    handle->porta_https_ = porta_https;
    handle->servidor_ = std::make_unique<Servidor>(compartilhado, fd_http, fd_https, std::move(material));
    // The server thread starts only after every field of the handle is set.
    handle->servidor_->iniciar();
    return handle;
}

std::unique_ptr<StageHandle> subir_palco(nucleo::AssetTable assets) {
    auto r = iniciar_palco(assets);
    if (auto* erro = std::get_if<std::string>(&r)) {
        registrar("[palco] não subiu (" + *erro + "); o controle pelo celular fica off");
        return nullptr;
    }
    auto handle = std::move(std::get<0>(r));
    // Flushed at once so whoever reads standard output sees the phone address immediately.
    std::string linha =
        "[palco] controle do celular em " + endereco_celular(endereco_lan(), handle->porta(), handle->chave()) + "\n";
    std::fwrite(linha.data(), 1, linha.size(), stdout);
    std::fflush(stdout);
    return handle;
}

}  // namespace palco
