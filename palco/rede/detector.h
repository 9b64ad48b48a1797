/*
 * Routes each accepted connection, plain or TLS, to an HTTP/1.1 or an HTTP/2 session.
 * apos_handshake reads the ALPN result and builds a Detector. The Detector reads until the bytes
 * either diverge from the HTTP/2 preface or complete it. It then moves its stream, the bytes
 * already read, the shared state and the connection slot into the chosen session.
 */
#pragma once
// A new connection's first bytes decide its protocol: the HTTP/2 preface (or "h2" chosen in the
// TLS handshake) starts an HTTP/2 session, anything else HTTP/1.1.

#include <palco/rede/sessao_h1.h>
#include <palco/rede/sessao_h2.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace palco::rede {

// Reads just enough of a new connection to tell an HTTP/2 preface from an HTTP/1.1 request.
template <class Stream>
class Detector : public std::enable_shared_from_this<Detector<Stream>> {
public:
    Detector(Stream&& s, std::shared_ptr<Compartilhado> p, std::shared_ptr<Vaga> vaga, bool h2_negociado)
        : stream_(std::move(s)), palco_(std::move(p)), vaga_(std::move(vaga)), h2_(h2_negociado) {}

    void iniciar() {
        // The eviction callback holds only a weak reference, so it closes the stream only while
        // the Detector still exists. It runs on the stream's executor.
        vaga_->ao_despejar(
            [fraco = this->weak_from_this()] {
                if (auto eu = fraco.lock()) fechar(eu->stream_);
            },
            stream_.get_executor());
        detectar();
    }

private:
    void detectar() {
        if (h2_) return iniciar_h2();
        auto d = buffer_.data();
        std::string_view lido(static_cast<const char*>(d.data()), d.size());
        // Only as many bytes as have arrived are compared. A first byte 'G' differs from 'P' and
        // goes to HTTP/1.1 at once, while "PRI * HT" matches so far and needs more bytes.
        std::size_t n = std::min(lido.size(), k_prefacio.size());
        if (lido.substr(0, n) != k_prefacio.substr(0, n)) {
            return std::make_shared<SessaoH1<Stream>>(std::move(stream_), std::move(buffer_), std::move(palco_),
                                                      std::move(vaga_))
                ->iniciar();
        }
        if (lido.size() >= k_prefacio.size()) return iniciar_h2();
        // Each wait for more bytes gets k_inicio, so a client that stalls partway through the
        // preface is dropped.
        beast::get_lowest_layer(stream_).expires_after(k_inicio);
        stream_.async_read_some(buffer_.prepare(512),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return fechar(self->stream_);
                                    self->buffer_.commit(n);
                                    self->detectar();
                                });
    }

    void iniciar_h2() {
        std::make_shared<SessaoH2<Stream>>(std::move(stream_), std::move(buffer_), std::move(palco_), std::move(vaga_))
            ->iniciar();
    }

    Stream stream_;
    beast::flat_buffer buffer_{k_limite_leitura};  // the limit goes with it to the session
    std::shared_ptr<Compartilhado> palco_;
    std::shared_ptr<Vaga> vaga_;
    bool h2_;
};

using Tls = beast::ssl_stream<beast::tcp_stream>;

inline void apos_handshake(const std::shared_ptr<Tls>& s, std::shared_ptr<Compartilhado> p,
                           std::shared_ptr<Vaga> vaga) {
    const unsigned char* proto = nullptr;
    unsigned int tam = 0;
    SSL_get0_alpn_selected(s->native_handle(), &proto, &tam);
    // Only an ALPN result of exactly the two bytes "h2" counts. With no ALPN, tam stays 0 and the
    // bytes decide.
    bool h2 = tam == 2 && std::memcmp(proto, "h2", 2) == 0;
    std::make_shared<Detector<Tls>>(std::move(*s), std::move(p), std::move(vaga), h2)->iniciar();
}

}  // namespace palco::rede
