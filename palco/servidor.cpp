#include "servidor.h"

#include "certificado.h"
#include "pareamento.h"
#include "rotas.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nghttp2/nghttp2.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

namespace palco {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

constexpr auto k_ocioso = std::chrono::seconds(300);      // an idle keep-alive connection
constexpr auto k_inicio = std::chrono::seconds(30);       // TLS handshake, first bytes
constexpr std::string_view k_prefacio = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
constexpr std::size_t k_limite_cabecalhos = 64 * 1024;

void registrar(const std::string& linha) {
    std::string s = linha + "\n";
    // one write per line, so lines from several threads never interleave
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, s.data(), s.size());
}

std::string minusculo(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

template <class Stream>
void fechar(Stream& s) {
    beast::error_code ec;
    beast::get_lowest_layer(s).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(s).close();
}

// ---------------------------------------------------------------- HTTP/1.1

template <class Stream>
class SessaoH1 : public std::enable_shared_from_this<SessaoH1<Stream>> {
public:
    SessaoH1(Stream&& s, beast::flat_buffer&& b, std::shared_ptr<Compartilhado> p)
        : stream_(std::move(s)), buffer_(std::move(b)), palco_(std::move(p)) {}

    void ler() {
        parser_.emplace();
        parser_->body_limit(k_limite_corpo);
        parser_->header_limit(k_limite_cabecalhos);
        beast::get_lowest_layer(stream_).expires_after(k_ocioso);
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&SessaoH1::cabecalho_lido, this->shared_from_this()));
    }

private:
    void cabecalho_lido(beast::error_code ec, std::size_t n) {
        if (ec || parser_->is_done()) return lido(ec, n);
        auto ler_corpo = [self = this->shared_from_this()] {
            http::async_read(self->stream_, self->buffer_, *self->parser_,
                             beast::bind_front_handler(&SessaoH1::lido, self));
        };
        // a client that waits for leave to send its body (curl does, above 1 KiB) gets it now
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            static constexpr std::string_view k_continue = "HTTP/1.1 100 Continue\r\n\r\n";
            return asio::async_write(stream_, asio::buffer(k_continue.data(), k_continue.size()),
                                     [self = this->shared_from_this(), ler_corpo](beast::error_code e, std::size_t) {
                                         if (e) return fechar(self->stream_);
                                         ler_corpo();
                                     });
        }
        ler_corpo();
    }

    void lido(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
            return fechar(stream_);
        if (ec == http::error::body_limit) {
            Pedido p;
            p.metodo = "POST";
            p.alvo = k_caminho_api;
            p.corpo_grande = true;
            auto& req = parser_->get();
            std::string alvo(req.target());
            p.alvo = alvo;
            p.metodo = req.method_string();
            // only the JSON endpoint reads bodies; anything else over the limit is refused the same way
            if (std::string_view(alvo).substr(0, alvo.find('?')) != k_caminho_api || p.metodo != "POST") {
                resposta_ = com_cors(RespostaHttp{413, {{"content-type", "text/plain; charset=utf-8"}}, nullptr, {}});
                resposta_.dono = std::make_shared<const std::string>("corpo grande demais");
                resposta_.corpo = *resposta_.dono;
            } else {
                resposta_ = atender(*palco_, p);
            }
            return responder(false, true);
        }
        if (ec == http::error::header_limit) {
            resposta_ = com_cors(RespostaHttp{431, {}, nullptr, {}});
            return responder(false, true);
        }
        if (ec) {
            if (ec.category() == http::make_error_code(http::error::bad_target).category()) {
                resposta_ = com_cors(RespostaHttp{400, {}, nullptr, {}});
                return responder(false, true);
            }
            return fechar(stream_);
        }

        auto& req = parser_->get();
        if (req.method() == http::verb::get && req.target() == k_caminho_api && req.keep_alive())
            return ler_documento();
        nomes_.clear();
        for (const auto& campo : req) nomes_.push_back(minusculo(campo.name_string()));
        Pedido p;
        p.metodo = req.method_string();
        p.alvo = req.target();
        std::size_t i = 0;
        for (const auto& campo : req) p.cabecalhos.emplace_back(nomes_[i++], campo.value());
        p.corpo = req.body();
        resposta_ = atender(*palco_, p);
        responder(req.method() == http::verb::head, !req.keep_alive());
    }

    // The phones' poll: the whole answer (status line, headers, document) is made once per
    // document version on each thread and then only written.
    void ler_documento() {
        struct Pronta {
            std::shared_ptr<const std::string> texto;
            std::shared_ptr<const std::string> bytes;
        };
        thread_local Pronta pronta;
        std::shared_ptr<const std::string> texto = palco_->store->ler_texto();
        if (pronta.texto != texto) {
            Pedido p;
            p.metodo = "GET";
            p.alvo = k_caminho_api;
            resposta_ = atender(*palco_, p);
            resposta_.dono = texto;  // the same bytes the store handed out just now
            resposta_.corpo = *texto;
            montar_cabecalho(false);
            pronta = {texto, std::make_shared<const std::string>(cabecalho_ + *texto)};
            resposta_ = {};
        }
        pronto_ = pronta.bytes;
        fechar_ = false;
        // the deadline set before the read still runs: no timer work on this path
        asio::async_write(stream_, asio::buffer(*pronto_), beast::bind_front_handler(&SessaoH1::escrito, this->shared_from_this()));
    }

    void montar_cabecalho(bool fechar_depois) {
        cabecalho_.clear();
        cabecalho_ += "HTTP/1.1 ";
        cabecalho_ += std::to_string(resposta_.status);
        cabecalho_ += ' ';
        cabecalho_ += texto_do_status(resposta_.status);
        cabecalho_ += "\r\n";
        for (const auto& [n, v] : resposta_.cabecalhos) {
            cabecalho_ += n;
            cabecalho_ += ": ";
            cabecalho_ += v;
            cabecalho_ += "\r\n";
        }
        cabecalho_ += "content-length: ";
        cabecalho_ += std::to_string(resposta_.corpo.size());
        cabecalho_ += fechar_depois ? "\r\nconnection: close\r\n\r\n" : "\r\n\r\n";
    }

    void responder(bool head, bool fechar_depois) {
        fechar_ = fechar_depois;
        montar_cabecalho(fechar_depois);
        std::array<asio::const_buffer, 2> partes{asio::buffer(cabecalho_),
                                                 head ? asio::const_buffer() : asio::buffer(resposta_.corpo)};
        beast::get_lowest_layer(stream_).expires_after(k_ocioso);
        asio::async_write(stream_, partes, beast::bind_front_handler(&SessaoH1::escrito, this->shared_from_this()));
    }

    void escrito(beast::error_code ec, std::size_t) {
        resposta_ = {};
        pronto_.reset();
        if (ec) return fechar(stream_);
        if (fechar_) return drenar();
        ler();
    }

    // After refusing a request whose body was not read: stop sending and read what the client
    // still sends for a moment, so it sees the answer instead of a reset connection.
    void drenar() {
        beast::error_code ec;
        beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ec);
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(64 * 1024), [self = this->shared_from_this()](beast::error_code e, std::size_t) {
            if (e) return fechar(self->stream_);
            self->drenar();
        });
    }

    Stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<Compartilhado> palco_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::vector<std::string> nomes_;
    RespostaHttp resposta_;
    std::shared_ptr<const std::string> pronto_;  // a ready-made answer being written
    std::string cabecalho_;
    bool fechar_ = false;
};

// ---------------------------------------------------------------- HTTP/2

template <class Stream>
class SessaoH2 : public std::enable_shared_from_this<SessaoH2<Stream>> {
public:
    SessaoH2(Stream&& s, beast::flat_buffer&& b, std::shared_ptr<Compartilhado> p)
        : stream_(std::move(s)), entrada_(std::move(b)), palco_(std::move(p)) {}

    ~SessaoH2() {
        if (sessao_) nghttp2_session_del(sessao_);
    }

    void iniciar() {
        nghttp2_session_callbacks* cb = nullptr;
        nghttp2_session_callbacks_new(&cb);
        nghttp2_session_callbacks_set_on_begin_headers_callback(cb, &SessaoH2::ao_iniciar_cabecalhos);
        nghttp2_session_callbacks_set_on_header_callback(cb, &SessaoH2::ao_cabecalho);
        nghttp2_session_callbacks_set_on_data_chunk_recv_callback(cb, &SessaoH2::ao_dados);
        nghttp2_session_callbacks_set_on_frame_recv_callback(cb, &SessaoH2::ao_quadro);
        nghttp2_session_callbacks_set_on_stream_close_callback(cb, &SessaoH2::ao_fechar_fluxo);
        int rv = nghttp2_session_server_new(&sessao_, cb, this);
        nghttp2_session_callbacks_del(cb);
        if (rv != 0) return fechar(stream_);
        nghttp2_settings_entry ajustes[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 128},
                                            {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, 1 << 20}};
        nghttp2_submit_settings(sessao_, NGHTTP2_FLAG_NONE, ajustes, std::size(ajustes));
        auto dados = entrada_.data();
        if (dados.size() > 0 &&
            nghttp2_session_mem_recv(sessao_, static_cast<const uint8_t*>(dados.data()), dados.size()) < 0)
            return fechar(stream_);
        entrada_.clear();
        escrever();
        ler();
    }

private:
    struct Fluxo {
        std::string metodo, alvo;
        std::vector<std::pair<std::string, std::string>> cabecalhos;
        std::string corpo;
        bool grande = false;
        RespostaHttp resposta;
        std::size_t enviado = 0;
    };

    static SessaoH2* de(void* u) { return static_cast<SessaoH2*>(u); }

    static int ao_iniciar_cabecalhos(nghttp2_session*, const nghttp2_frame* f, void* u) {
        if (f->hd.type == NGHTTP2_HEADERS && f->headers.cat == NGHTTP2_HCAT_REQUEST) de(u)->fluxos_[f->hd.stream_id];
        return 0;
    }

    static int ao_cabecalho(nghttp2_session*, const nghttp2_frame* f, const uint8_t* nome, size_t nn,
                            const uint8_t* valor, size_t nv, uint8_t, void* u) {
        auto it = de(u)->fluxos_.find(f->hd.stream_id);
        if (it == de(u)->fluxos_.end()) return 0;
        std::string_view n(reinterpret_cast<const char*>(nome), nn), v(reinterpret_cast<const char*>(valor), nv);
        if (n == ":method") it->second.metodo = v;
        else if (n == ":path") it->second.alvo = v;
        else if (!n.empty() && n[0] != ':') it->second.cabecalhos.emplace_back(n, v);
        return 0;
    }

    static int ao_dados(nghttp2_session*, uint8_t, int32_t id, const uint8_t* d, size_t n, void* u) {
        auto it = de(u)->fluxos_.find(id);
        if (it == de(u)->fluxos_.end()) return 0;
        Fluxo& f = it->second;
        if (f.grande) return 0;
        if (f.corpo.size() + n > k_limite_corpo) {
            f.grande = true;
            std::string().swap(f.corpo);
            return 0;
        }
        f.corpo.append(reinterpret_cast<const char*>(d), n);
        return 0;
    }

    static int ao_quadro(nghttp2_session*, const nghttp2_frame* f, void* u) {
        if ((f->hd.type == NGHTTP2_HEADERS || f->hd.type == NGHTTP2_DATA) && (f->hd.flags & NGHTTP2_FLAG_END_STREAM))
            return de(u)->responder(f->hd.stream_id);
        return 0;
    }

    static int ao_fechar_fluxo(nghttp2_session*, int32_t id, uint32_t, void* u) {
        de(u)->fluxos_.erase(id);
        return 0;
    }

    static ssize_t ler_corpo(nghttp2_session*, int32_t, uint8_t* buf, size_t tam, uint32_t* flags,
                             nghttp2_data_source* fonte, void*) {
        auto* f = static_cast<Fluxo*>(fonte->ptr);
        std::size_t n = std::min(tam, f->resposta.corpo.size() - f->enviado);
        std::memcpy(buf, f->resposta.corpo.data() + f->enviado, n);
        f->enviado += n;
        if (f->enviado == f->resposta.corpo.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
        return ssize_t(n);
    }

    int responder(int32_t id) {
        auto it = fluxos_.find(id);
        if (it == fluxos_.end()) return 0;
        Fluxo& f = it->second;
        Pedido p;
        p.metodo = f.metodo;
        p.alvo = f.alvo;
        for (const auto& [n, v] : f.cabecalhos) p.cabecalhos.emplace_back(n, v);
        p.corpo = f.corpo;
        p.corpo_grande = f.grande;
        f.resposta = atender(*palco_, p);

        std::string status = std::to_string(f.resposta.status);
        std::string tamanho = std::to_string(f.resposta.corpo.size());
        std::vector<nghttp2_nv> nv;
        auto par = [&nv](const std::string& n, const std::string& v) {
            nv.push_back({reinterpret_cast<uint8_t*>(const_cast<char*>(n.data())),
                          reinterpret_cast<uint8_t*>(const_cast<char*>(v.data())), n.size(), v.size(),
                          NGHTTP2_NV_FLAG_NONE});
        };
        static const std::string k_status = ":status", k_tamanho = "content-length";
        par(k_status, status);
        for (const auto& [n, v] : f.resposta.cabecalhos) par(n, v);
        par(k_tamanho, tamanho);
        bool com_corpo = f.metodo != "HEAD" && !f.resposta.corpo.empty();
        nghttp2_data_provider provedor{};
        provedor.source.ptr = &f;
        provedor.read_callback = &SessaoH2::ler_corpo;
        return nghttp2_submit_response(sessao_, id, nv.data(), nv.size(), com_corpo ? &provedor : nullptr) == 0
                   ? 0
                   : NGHTTP2_ERR_CALLBACK_FAILURE;
    }

    void ler() {
        beast::get_lowest_layer(stream_).expires_after(k_ocioso);
        stream_.async_read_some(asio::buffer(leitura_), [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return self->encerrar();
            if (nghttp2_session_mem_recv(self->sessao_, self->leitura_.data(), n) < 0) return self->encerrar();
            self->escrever();
            if (!self->encerrado_) self->ler();
        });
    }

    void escrever() {
        if (escrevendo_ || encerrado_) return;
        saida_.clear();
        for (;;) {
            const uint8_t* d = nullptr;
            ssize_t n = nghttp2_session_mem_send(sessao_, &d);
            if (n < 0) return encerrar();
            if (n == 0) break;
            saida_.append(reinterpret_cast<const char*>(d), std::size_t(n));
            if (saida_.size() >= 256 * 1024) break;
        }
        if (saida_.empty()) {
            if (!nghttp2_session_want_read(sessao_) && !nghttp2_session_want_write(sessao_)) encerrar();
            return;
        }
        escrevendo_ = true;
        asio::async_write(stream_, asio::buffer(saida_), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->escrevendo_ = false;
            if (ec) return self->encerrar();
            self->escrever();
        });
    }

    void encerrar() {
        if (encerrado_) return;
        encerrado_ = true;
        fechar(stream_);
    }

    Stream stream_;
    beast::flat_buffer entrada_;
    std::shared_ptr<Compartilhado> palco_;
    nghttp2_session* sessao_ = nullptr;
    std::map<int32_t, Fluxo> fluxos_;
    std::array<uint8_t, 16384> leitura_{};
    std::string saida_;
    bool escrevendo_ = false;
    bool encerrado_ = false;
};

// ---------------------------------------------------------------- protocol choice

// Reads just enough of a new connection to tell an HTTP/2 preface from an HTTP/1.1 request.
template <class Stream>
class Detector : public std::enable_shared_from_this<Detector<Stream>> {
public:
    Detector(Stream&& s, std::shared_ptr<Compartilhado> p, bool h2_negociado)
        : stream_(std::move(s)), palco_(std::move(p)), h2_(h2_negociado) {}

    void detectar() {
        if (h2_) return iniciar_h2();
        auto d = buffer_.data();
        std::string_view lido(static_cast<const char*>(d.data()), d.size());
        std::size_t n = std::min(lido.size(), k_prefacio.size());
        if (lido.substr(0, n) != k_prefacio.substr(0, n)) {
            return std::make_shared<SessaoH1<Stream>>(std::move(stream_), std::move(buffer_), std::move(palco_))->ler();
        }
        if (lido.size() >= k_prefacio.size()) return iniciar_h2();
        beast::get_lowest_layer(stream_).expires_after(k_inicio);
        stream_.async_read_some(buffer_.prepare(512), [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return fechar(self->stream_);
            self->buffer_.commit(n);
            self->detectar();
        });
    }

private:
    void iniciar_h2() {
        std::make_shared<SessaoH2<Stream>>(std::move(stream_), std::move(buffer_), std::move(palco_))->iniciar();
    }

    Stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<Compartilhado> palco_;
    bool h2_;
};

using Tls = beast::ssl_stream<beast::tcp_stream>;

void apos_handshake(std::shared_ptr<Tls> s, std::shared_ptr<Compartilhado> p) {
    const unsigned char* proto = nullptr;
    unsigned int tam = 0;
    SSL_get0_alpn_selected(s->native_handle(), &proto, &tam);
    bool h2 = tam == 2 && std::memcmp(proto, "h2", 2) == 0;
    std::make_shared<Detector<Tls>>(std::move(*s), std::move(p), h2)->detectar();
}

int escolher_alpn(SSL*, const unsigned char** saida, unsigned char* tam_saida, const unsigned char* oferta,
                  unsigned int tam_oferta, void*) {
    static const unsigned char k_nossos[] = "\x02h2\x08http/1.1";
    unsigned char* escolhido = nullptr;
    // our order wins: h2 when the client offers it, then http/1.1
    if (SSL_select_next_proto(&escolhido, tam_saida, k_nossos, sizeof k_nossos - 1, oferta, tam_oferta) !=
        OPENSSL_NPN_NEGOTIATED)
        return SSL_TLSEXT_ERR_NOACK;
    *saida = escolhido;
    return SSL_TLSEXT_ERR_OK;
}

std::string texto_do_erro_ssl() {
    unsigned long e = ERR_get_error();
    char texto[256] = "erro desconhecido";
    if (e) ERR_error_string_n(e, texto, sizeof texto);
    ERR_clear_error();
    return texto;
}

std::variant<std::unique_ptr<ssl::context>, std::string> contexto_tls(const MaterialHttps& m) {
    auto ctx = std::make_unique<ssl::context>(ssl::context::tls_server);
    SSL_CTX* c = ctx->native_handle();
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_options(c, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    const auto* p = reinterpret_cast<const unsigned char*>(m.certificado_der.data());
    X509* cert = d2i_X509(nullptr, &p, long(m.certificado_der.size()));
    if (!cert) return texto_do_erro_ssl();
    int ok = SSL_CTX_use_certificate(c, cert);
    X509_free(cert);
    if (ok != 1) return texto_do_erro_ssl();
    p = reinterpret_cast<const unsigned char*>(m.chave_pkcs8_der.data());
    EVP_PKEY* chave = d2i_AutoPrivateKey(nullptr, &p, long(m.chave_pkcs8_der.size()));
    if (!chave) return texto_do_erro_ssl();
    ok = SSL_CTX_use_PrivateKey(c, chave);
    EVP_PKEY_free(chave);
    if (ok != 1 || SSL_CTX_check_private_key(c) != 1) return texto_do_erro_ssl();
    SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_alpn_select_cb(c, &escolher_alpn, nullptr);
    return ctx;
}

// A TCP listener on 0.0.0.0 with a port the system picks: close-on-exec, address reuse,
// backlog 128, non-blocking.
std::variant<int, std::string> abrir_escuta(std::uint16_t& porta) {
    auto erro = [](int fd) {
        std::string t = std::system_category().message(errno);
        if (fd >= 0) ::close(fd);
        return t;
    };
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return erro(fd);
    int um = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um) != 0) return erro(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return erro(fd);
    if (::listen(fd, 128) != 0) return erro(fd);
    socklen_t tam = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &tam) != 0) return erro(fd);
    porta = ntohs(a.sin_port);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return erro(fd);
    return fd;
}

bool erro_passageiro(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory || ec == asio::error::connection_aborted ||
           ec.value() == ENFILE || ec.value() == EPROTO || ec.value() == EPERM;
}

}  // namespace

// ---------------------------------------------------------------- server

class Servidor {
public:
    Servidor(std::shared_ptr<Compartilhado> p, int fd_http, int fd_https, std::optional<MaterialHttps> material)
        : palco_(std::move(p)),
          ioc_(criar_contextos()),
          http_(*ioc_[0]),
          https_(*ioc_[0]),
          material_(std::move(material)) {
        http_.assign(tcp::v4(), fd_http);
        if (fd_https >= 0) https_.assign(tcp::v4(), fd_https);
    }

    ~Servidor() {
        for (auto& c : ioc_) c->stop();
        if (thread_.joinable()) thread_.join();
    }

    void iniciar() {
        thread_ = std::thread([this] { rodar(); });
    }

private:
    void rodar() {
        if (https_.is_open()) {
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
        std::vector<asio::executor_work_guard<asio::io_context::executor_type>> trabalho;
        for (auto& c : ioc_) trabalho.push_back(asio::make_work_guard(*c));
        for (std::size_t i = 1; i < ioc_.size(); ++i) outros.emplace_back([this, i] { ioc_[i]->run(); });
        ioc_[0]->run();
        for (auto& c : ioc_) c->stop();
        for (auto& t : outros) t.join();
    }

    void aceitar(tcp::acceptor& escuta, bool tls) {
        asio::io_context& destino = *ioc_[proximo_++ % ioc_.size()];
        escuta.async_accept(destino, [this, &escuta, tls](beast::error_code ec, tcp::socket s) {
            if (ec == asio::error::operation_aborted) return;
            if (ec) {
                if (erro_passageiro(ec)) {
                    // out of descriptors or a connection dropped while queued: try again shortly
                    auto espera = std::make_shared<asio::steady_timer>(*ioc_[0], std::chrono::milliseconds(50));
                    espera->async_wait([this, &escuta, tls, espera](beast::error_code) { aceitar(escuta, tls); });
                    return;
                }
                registrar(std::string(tls ? "[palco] https caiu: " : "[palco] servidor caiu: ") + ec.message());
                return;
            }
            ::fcntl(s.native_handle(), F_SETFD, FD_CLOEXEC);
            beast::error_code ignorado;
            s.set_option(tcp::no_delay(true), ignorado);
            if (tls) {
                auto stream = std::make_shared<Tls>(beast::tcp_stream(std::move(s)), *tls_);
                beast::get_lowest_layer(*stream).expires_after(k_inicio);
                stream->async_handshake(ssl::stream_base::server, [stream, p = palco_](beast::error_code e) {
                    if (e) return fechar(*stream);
                    apos_handshake(stream, p);
                });
            } else {
                std::make_shared<Detector<beast::tcp_stream>>(beast::tcp_stream(std::move(s)), palco_, false)->detectar();
            }
            aceitar(escuta, tls);
        });
    }

    std::shared_ptr<Compartilhado> palco_;
    static std::vector<std::unique_ptr<asio::io_context>> criar_contextos() {
        std::vector<std::unique_ptr<asio::io_context>> v;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            v.push_back(std::make_unique<asio::io_context>(1));
        return v;
    }

    std::vector<std::unique_ptr<asio::io_context>> ioc_;
    std::size_t proximo_ = 0;  // touched only by the accept handlers, which run on ioc_[0]
    tcp::acceptor http_;
    tcp::acceptor https_;
    std::optional<MaterialHttps> material_;
    std::unique_ptr<ssl::context> tls_;
    std::thread thread_;
};

StageHandle::~StageHandle() = default;

const std::string& StageHandle::chave() const { return compartilhado_->chave; }

RemoteStateStore& StageHandle::store() const { return *compartilhado_->store; }

void StageHandle::entregar_aplicacao(shell::JanelaShell* aplicacao) {
    shell::JanelaShell* vazio = nullptr;
    compartilhado_->aplicacao.compare_exchange_strong(vazio, aplicacao, std::memory_order_acq_rel);
}

std::variant<std::unique_ptr<StageHandle>, std::string> iniciar_palco(AssetTable assets) {
    // a write to a peer that went away must be an error, not the end of the process
    ::signal(SIGPIPE, SIG_IGN);

    std::uint16_t porta = 0;
    auto http = abrir_escuta(porta);
    if (auto* erro = std::get_if<std::string>(&http)) return *erro;
    int fd_http = std::get<int>(http);

    std::optional<MaterialHttps> material;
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
            material.reset();
        }
    }

    auto compartilhado = std::make_shared<Compartilhado>(assets);
    compartilhado->store = std::make_shared<RemoteStateStore>(documento_inicial(porta_https));
    try {
        compartilhado->chave = gerar_chave();
    } catch (const std::exception& e) {
        ::close(fd_http);
        if (fd_https >= 0) ::close(fd_https);
        return std::string(e.what());
    }

    std::unique_ptr<StageHandle> handle(new StageHandle());
    handle->compartilhado_ = compartilhado;
    handle->porta_ = porta;
    handle->porta_https_ = porta_https;
    handle->servidor_ = std::make_unique<Servidor>(compartilhado, fd_http, fd_https, std::move(material));
    handle->servidor_->iniciar();
    return handle;
}

std::unique_ptr<StageHandle> subir_palco(AssetTable assets) {
    auto r = iniciar_palco(assets);
    if (auto* erro = std::get_if<std::string>(&r)) {
        registrar("[palco] não subiu (" + *erro + "); o controle pelo celular fica off");
        return nullptr;
    }
    auto handle = std::move(std::get<0>(r));
    std::string linha = "[palco] controle do celular em " +
                        endereco_celular(endereco_lan(), handle->porta(), handle->chave()) + "\n";
    std::fwrite(linha.data(), 1, linha.size(), stdout);
    std::fflush(stdout);
    return handle;
}

}  // namespace palco
