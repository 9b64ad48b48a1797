#pragma once
// One HTTP/2 connection (h2c after the preface, or "h2" negotiated over TLS): the socket side.
// Framing and answers are QuadrosH2's.

#include <palco/rede/comum.h>
#include <palco/rede/quadros_h2.h>
#include <palco/rede/vagas.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

namespace palco::rede {

template <class Stream>
class SessaoH2 : public std::enable_shared_from_this<SessaoH2<Stream>> {
public:
    SessaoH2(Stream&& s, beast::flat_buffer&& b, std::shared_ptr<Compartilhado> p, std::shared_ptr<Vaga> vaga)
        : stream_(std::move(s)),
          entrada_(std::move(b)),
          palco_(std::move(p)),
          vaga_(std::move(vaga)),
          quadros_(*palco_, vaga_->endereco()) {}

    void iniciar() {
        // the deadline is the watch timer's (vigiar), not the socket's
        beast::get_lowest_layer(stream_).expires_never();
        vaga_->ao_despejar(beast::bind_front_handler(&SessaoH2::despejar, this->weak_from_this()),
                           stream_.get_executor());
        if (!quadros_.iniciar()) return encerrar();
        auto dados = entrada_.data();
        if (dados.size() > 0 && !quadros_.receber(static_cast<const uint8_t*>(dados.data()), dados.size()))
            return encerrar();
        entrada_.clear();
        escrever();
        ler();
    }

private:
    static void despejar(std::weak_ptr<SessaoH2> fraco) {
        if (auto eu = fraco.lock()) eu->encerrar();
    }

    // The deadline runs from the last time a request or an answer moved: k_progresso while a
    // stream is open, k_ocioso when none is. Pings and other control frames never move it, so
    // a half-open stream kept company by pings ends like any stalled one. It has a timer of its
    // own: moving the socket's expiry while a read is pending would drop that read's timeout.
    void marcar() {
        if (quadros_.progresso() != progresso_visto_) {
            progresso_visto_ = quadros_.progresso();
            ultimo_progresso_ = std::chrono::steady_clock::now();
        }
        if (quadros_.concluidos() != concluidos_vistos_) {
            concluidos_vistos_ = quadros_.concluidos();
            vaga_->concluiu();
        }
        // a later deadline waits for the timer to fire (it re-arms then); an earlier one, as
        // when a first stream opens, re-arms it now
        if (!vigiando_ || prazo() < vigia_.expiry()) vigiar();
    }

    std::chrono::steady_clock::time_point prazo() const {
        return ultimo_progresso_ + (quadros_.fluxos() > 0 ? std::chrono::steady_clock::duration(k_progresso)
                                                          : std::chrono::steady_clock::duration(k_ocioso));
    }

    void vigiar() {
        vigiando_ = true;
        vigia_.expires_at(prazo());  // a wait still pending ends as aborted, and is ignored below
        vigia_.async_wait([self = this->shared_from_this(), vez = ++vez_](beast::error_code ec) {
            if (vez != self->vez_) return;
            self->vigiando_ = false;
            if (ec || self->encerrado_) return;
            self->marcar();  // re-arms at the deadline as it now stands
            if (std::chrono::steady_clock::now() >= self->prazo()) self->encerrar();
        });
    }

    void ler() {
        vaga_->ociosa(quadros_.fluxos() == 0);
        marcar();
        stream_.async_read_some(asio::buffer(leitura_),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec || self->encerrado_) return self->encerrar();
                                    self->vaga_->ociosa(false);
                                    if (!self->quadros_.receber(self->leitura_.data(), n)) return self->encerrar();
                                    self->escrever();
                                    if (!self->encerrado_) self->ler();
                                });
    }

    void escrever() {
        if (escrevendo_ || encerrado_) return;
        saida_.clear();
        if (!quadros_.produzir(saida_, 256 * 1024)) return encerrar();
        if (saida_.empty()) {
            if (quadros_.terminou()) encerrar();
            return;
        }
        escrevendo_ = true;
        asio::async_write(stream_, asio::buffer(saida_),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              self->escrevendo_ = false;
                              if (ec) return self->encerrar();
                              self->marcar();
                              self->escrever();
                          });
    }

    void encerrar() {
        if (encerrado_) return;
        encerrado_ = true;
        vigia_.cancel();
        fechar(stream_);
    }

    Stream stream_;
    beast::flat_buffer entrada_;
    std::shared_ptr<Compartilhado> palco_;
    std::shared_ptr<Vaga> vaga_;
    QuadrosH2 quadros_;
    std::array<uint8_t, 16384> leitura_{};
    std::string saida_;
    bool escrevendo_ = false;
    bool encerrado_ = false;
    asio::steady_timer vigia_{stream_.get_executor()};
    bool vigiando_ = false;
    std::uint64_t vez_ = 0;  // the current wait's number
    std::chrono::steady_clock::time_point ultimo_progresso_ = std::chrono::steady_clock::now();
    std::uint64_t progresso_visto_ = 0, concluidos_vistos_ = 0;
};

}  // namespace palco::rede
