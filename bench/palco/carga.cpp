// Load for the stage server benchmark, against any HTTP/1.1 server:
//   carga telefones <port> <path> <phones> <interval-ms> <seconds>
//     each phone keeps one keep-alive connection and GETs <path> every interval (phones start
//     spread over one interval); prints requests, errors and latency percentiles in ms.
//   carga ociosas <port> <connections> <seconds>
//     opens the connections, makes one request on each so the server holds them as keep-alive
//     connections, then keeps them idle for <seconds>; prints how many stayed open.
#include <boost/asio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using relogio = std::chrono::steady_clock;

struct Estatistica {
    std::vector<double> latencias_ms;
    long erros = 0;
};

// One keep-alive connection that sends a request and reads one response at a time.
class Conexao : public std::enable_shared_from_this<Conexao> {
public:
    // i: the connection's number; every 16 connections share one loopback source address, as
    // the connections of one phone share its address (the server caps connections per address)
    Conexao(asio::io_context& io, tcp::endpoint fim, std::string pedido, Estatistica& e, int i)
        : socket_(io), timer_(io), fim_(fim), pedido_(std::move(pedido)), est_(e) {
        int grupo = i / 16;
        socket_.open(tcp::v4());
        socket_.bind(tcp::endpoint(asio::ip::make_address_v4("127.0." + std::to_string(1 + grupo / 250) + "." +
                                                             std::to_string(2 + grupo % 250)),
                                   0));
    }

    void comecar(relogio::duration atraso, relogio::duration intervalo, relogio::time_point ate) {
        intervalo_ = intervalo;
        ate_ = ate;
        proximo_ = relogio::now() + atraso;
        socket_.async_connect(fim_, [self = shared_from_this()](boost::system::error_code ec) {
            if (ec) {
                ++self->est_.erros;
                return;
            }
            self->socket_.set_option(tcp::no_delay(true));
            self->esperar();
        });
    }

    // one request, then idle forever (for the idle-connection count)
    void uma_vez(std::function<void(bool)> pronto) {
        pronto_ = std::move(pronto);
        socket_.async_connect(fim_, [self = shared_from_this()](boost::system::error_code ec) {
            if (ec) return self->pronto_(false);
            self->intervalo_ = {};
            self->ate_ = relogio::now();
            self->enviar();
        });
    }

    bool aberta() {
        // a peek that would block means the server still holds the connection open
        socket_.non_blocking(true);
        char c;
        boost::system::error_code ec;
        socket_.receive(asio::buffer(&c, 1), tcp::socket::message_peek, ec);
        return ec == asio::error::would_block;
    }

private:
    void esperar() {
        if (proximo_ >= ate_) return;
        timer_.expires_at(proximo_);
        timer_.async_wait([self = shared_from_this()](boost::system::error_code) { self->enviar(); });
    }

    void enviar() {
        inicio_ = relogio::now();
        asio::async_write(socket_, asio::buffer(pedido_),
                          [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                              if (ec) return self->falhou();
                              self->buffer_.clear();
                              self->ler();
                          });
    }

    void ler() {
        socket_.async_read_some(asio::buffer(bloco_), [self = shared_from_this()](boost::system::error_code ec,
                                                                                  std::size_t n) {
            if (ec) return self->falhou();
            self->buffer_.append(self->bloco_.data(), n);
            if (!self->completo()) return self->ler();
            auto fim = relogio::now();
            self->est_.latencias_ms.push_back(std::chrono::duration<double, std::milli>(fim - self->inicio_).count());
            if (self->pronto_) {
                auto p = std::move(self->pronto_);
                self->pronto_ = nullptr;
                return p(true);
            }
            self->proximo_ += self->intervalo_;
            if (self->proximo_ < fim) self->proximo_ = fim;  // fell behind: no burst to catch up
            self->esperar();
        });
    }

    bool completo() {
        auto fim_cab = buffer_.find("\r\n\r\n");
        if (fim_cab == std::string::npos) return false;
        std::string cab = buffer_.substr(0, fim_cab);
        std::transform(cab.begin(), cab.end(), cab.begin(), ::tolower);
        auto cl = cab.find("content-length:");
        std::size_t tam = cl == std::string::npos ? 0 : std::strtoul(cab.c_str() + cl + 15, nullptr, 10);
        return buffer_.size() >= fim_cab + 4 + tam;
    }

    void falhou() {
        ++est_.erros;
        if (pronto_) {
            auto p = std::move(pronto_);
            pronto_ = nullptr;
            p(false);
        }
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    tcp::endpoint fim_;
    std::string pedido_;
    Estatistica& est_;
    std::string buffer_;
    std::array<char, 16384> bloco_{};
    relogio::duration intervalo_{};
    relogio::time_point ate_, proximo_, inicio_;
    std::function<void(bool)> pronto_;
};

double percentil(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string modo = argv[1];
    asio::io_context io;
    tcp::endpoint fim(asio::ip::make_address("127.0.0.1"), std::uint16_t(std::atoi(argv[2])));
    if (modo == "telefones" && argc == 7) {
        std::string pedido = std::string("GET ") + argv[3] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        int n = std::atoi(argv[4]);
        auto intervalo = std::chrono::milliseconds(std::atoi(argv[5]));
        auto ate = relogio::now() + std::chrono::seconds(std::atoi(argv[6]));
        Estatistica e;
        std::vector<std::shared_ptr<Conexao>> conexoes;
        for (int i = 0; i < n; ++i) {
            conexoes.push_back(std::make_shared<Conexao>(io, fim, pedido, e, i));
            conexoes.back()->comecar(intervalo * i / n, intervalo, ate);
        }
        io.run();
        auto& l = e.latencias_ms;
        std::size_t total = l.size();
        double p50 = percentil(l, 0.50), p99 = percentil(l, 0.99),
               max = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
        std::printf("requests=%zu errors=%ld p50_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", total, e.erros, p50, p99, max);
        return e.erros ? 1 : 0;
    }
    if (modo == "ociosas" && argc == 5) {
        int n = std::atoi(argv[3]);
        int segundos = std::atoi(argv[4]);
        Estatistica e;
        std::string pedido = "GET /api/remote-state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        std::vector<std::shared_ptr<Conexao>> conexoes;
        int prontas = 0;
        for (int i = 0; i < n; ++i) {
            conexoes.push_back(std::make_shared<Conexao>(io, fim, pedido, e, i));
            conexoes.back()->uma_vez([&](bool ok) { prontas += ok; });
        }
        io.run();
        std::printf("ready=%d\n", prontas);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(segundos));
        int abertas = 0;
        for (auto& c : conexoes) abertas += c->aberta();
        std::printf("open=%d\n", abertas);
        return 0;
    }
    std::cerr << "uso: carga telefones <porta> <caminho> <n> <intervalo-ms> <segundos> | carga ociosas <porta> <n> "
                 "<segundos>\n";
    return 2;
}
