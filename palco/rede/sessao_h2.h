#pragma once
// One HTTP/2 connection (h2c after the preface, or "h2" negotiated over TLS): the socket side.
// Framing and answers are QuadrosH2's.

#include <palco/rede/comum.h>
#include <palco/rede/quadros_h2.h>
#include <palco/rede/vagas.h>

#include <array>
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

    void ler() {
        vaga_->ociosa(quadros_.fluxos() == 0);
        beast::get_lowest_layer(stream_).expires_after(k_ocioso);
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
    std::shared_ptr<Vaga> vaga_;
    QuadrosH2 quadros_;
    std::array<uint8_t, 16384> leitura_{};
    std::string saida_;
    bool escrevendo_ = false;
    bool encerrado_ = false;
};

}  // namespace palco::rede
