#pragma once
// One HTTP/1.1 connection (plain or over TLS): reads requests with Beast, answers them through
// the routes, keeps the connection alive.

#include <palco/rede/comum.h>
#include <palco/rede/vagas.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace palco::rede {

template <class Stream>
class SessaoH1 : public std::enable_shared_from_this<SessaoH1<Stream>> {
public:
    SessaoH1(Stream&& s, beast::flat_buffer&& b, std::shared_ptr<Compartilhado> p, std::shared_ptr<Vaga> vaga)
        : stream_(std::move(s)), buffer_(std::move(b)), palco_(std::move(p)), vaga_(std::move(vaga)) {}
    ~SessaoH1() { soltar_corpo(); }
    SessaoH1(const SessaoH1&) = delete;
    SessaoH1& operator=(const SessaoH1&) = delete;

    void iniciar() {
        vaga_->ao_despejar(
            [fraco = this->weak_from_this()] {
                if (auto eu = fraco.lock()) fechar(eu->stream_);
            },
            stream_.get_executor());
        ler();
    }

private:
    void ler() {
        vaga_->ociosa(true);
        parser_.emplace();
        parser_->body_limit(k_limite_corpo);
        parser_->header_limit(k_limite_cabecalhos);
        beast::get_lowest_layer(stream_).expires_after(k_ocioso);
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&SessaoH1::cabecalho_lido, this->shared_from_this()));
    }

    void cabecalho_lido(beast::error_code ec, std::size_t n) {
        vaga_->ociosa(false);
        if (ec || parser_->is_done()) return lido(ec, n);
        // a body is coming: the headers alone may already refuse it, before it is read or held
        Pedido p = pedido_do_cabecalho();
        if (auto recusa = recusar_antes_do_corpo(*palco_, p)) {
            resposta_ = std::move(*recusa);
            return responder(false, true);
        }
        chave_conferida_ = p.metodo == "POST";
        // the body's share of the process-wide budget, taken before it arrives: its declared
        // length, or the whole limit for a chunked one
        std::size_t n_corpo = parser_->content_length() ? std::size_t(*parser_->content_length()) : k_limite_corpo;
        if (!palco_->pedidos.reservar(n_corpo)) {
            resposta_ = com_seguranca(RespostaHttp{503, {{"retry-after", "1"}}, nullptr, {}});
            return responder(false, true);
        }
        corpo_reservado_ = n_corpo;
        beast::get_lowest_layer(stream_).expires_after(k_corpo_inteiro);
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

    void soltar_corpo() {
        palco_->pedidos.devolver(corpo_reservado_);
        corpo_reservado_ = 0;
    }

    Pedido pedido_do_cabecalho() {
        auto& req = parser_->get();
        nomes_.clear();
        for (const auto& campo : req) nomes_.push_back(minusculo(campo.name_string()));
        Pedido p;
        p.metodo = req.method_string();
        p.alvo = req.target();
        p.cliente = vaga_->endereco();
        std::size_t i = 0;
        for (const auto& campo : req) p.cabecalhos.emplace_back(nomes_[i++], campo.value());
        return p;
    }

    void lido(beast::error_code ec, std::size_t) {
        soltar_corpo();
        bool conferida = std::exchange(chave_conferida_, false);
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
            return fechar(stream_);
        if (ec == http::error::body_limit) {
            Pedido p;
            p.metodo = "POST";
            p.alvo = k_caminho_api;
            p.corpo_grande = true;
            p.cliente = vaga_->endereco();
            auto& req = parser_->get();
            std::string alvo(req.target());
            p.alvo = alvo;
            p.metodo = req.method_string();
            // only the JSON endpoint reads bodies; anything else over the limit is refused the same way
            if (std::string_view(alvo).substr(0, alvo.find('?')) != k_caminho_api || p.metodo != "POST") {
                resposta_ =
                    com_seguranca(RespostaHttp{413, {{"content-type", "text/plain; charset=utf-8"}}, nullptr, {}});
                resposta_.dono = std::make_shared<const std::string>("corpo grande demais");
                resposta_.corpo = *resposta_.dono;
            } else {
                resposta_ = atender(*palco_, p);
            }
            return responder(false, true);
        }
        // the read buffer is full and the parser still cannot move: a line (a chunk's size)
        // that never ends
        if (ec == http::error::buffer_overflow) {
            resposta_ = com_seguranca(RespostaHttp{400, {}, nullptr, {}});
            return responder(false, true);
        }
        if (ec == http::error::header_limit) {
            resposta_ = com_seguranca(RespostaHttp{431, {}, nullptr, {}});
            return responder(false, true);
        }
        if (ec) {
            if (ec.category() == http::make_error_code(http::error::bad_target).category()) {
                resposta_ = com_seguranca(RespostaHttp{400, {}, nullptr, {}});
                return responder(false, true);
            }
            return fechar(stream_);
        }

        auto& req = parser_->get();
        Pedido p = pedido_do_cabecalho();
        p.corpo = req.body();
        p.chave_conferida = conferida;
        resposta_ = atender(*palco_, p);
        vaga_->concluiu();
        responder(req.method() == http::verb::head, !req.keep_alive());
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
        // a 304 has no body and says nothing about the length of the one it stands for
        if (resposta_.status != 304) {
            cabecalho_ += "content-length: ";
            cabecalho_ += std::to_string(resposta_.corpo.size());
            cabecalho_ += "\r\n";
        }
        cabecalho_ += fechar_depois ? "connection: close\r\n\r\n" : "\r\n";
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
        if (ec) return fechar(stream_);
        if (fechar_) return drenar();
        ler();
    }

    // After refusing a request whose body was not read: stop sending and read what the client
    // still sends for a moment, so it sees the answer instead of a reset connection. Up to
    // twice the body limit: a client that never stops sending is not read for ever.
    void drenar(std::size_t drenados = 0) {
        if (drenados == 0) {
            beast::error_code ec;
            beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ec);
        }
        if (drenados > 2 * k_limite_corpo) return fechar(stream_);
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(64 * 1024),
                                [self = this->shared_from_this(), drenados](beast::error_code e, std::size_t n) {
                                    if (e) return fechar(self->stream_);
                                    self->drenar(drenados + n + 1);
                                });
    }

    Stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<Compartilhado> palco_;
    std::shared_ptr<Vaga> vaga_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::vector<std::string> nomes_;
    RespostaHttp resposta_;
    std::size_t corpo_reservado_ = 0;  // of the process's request budget, for the body being read
    bool chave_conferida_ = false;     // the body being read is a write whose key was let through
    std::string cabecalho_;
    bool fechar_ = false;
};

}  // namespace palco::rede
