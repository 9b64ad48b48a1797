#pragma once
// The HTTP/2 side of a connection without the socket: frames in, frames out, requests answered
// through the routes. The transport (plain or TLS) feeds it bytes and writes what it produces;
// the fuzz target feeds it arbitrary frames the same way.

#include <palco/rotas.h>

#include <nghttp2/nghttp2.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace palco::rede {

class QuadrosH2 {
public:
    // cliente: the peer's address, as the routes see it
    QuadrosH2(Compartilhado& palco, std::string cliente);
    ~QuadrosH2();
    QuadrosH2(const QuadrosH2&) = delete;
    QuadrosH2& operator=(const QuadrosH2&) = delete;

    // Creates the session and queues the server's settings; false when nghttp2 cannot start.
    bool iniciar();
    // Bytes from the client; false when the connection must end.
    bool receber(const std::uint8_t* dados, std::size_t n);
    // Appends frames to send to saida until it holds at least `ate` bytes or nothing is left;
    // false when the connection must end.
    bool produzir(std::string& saida, std::size_t ate);
    // Neither side has anything more to say: the connection can close.
    bool terminou() const;

    // Request bytes held for streams not yet answered (header fields and bodies), and streams.
    std::size_t bytes_retidos() const { return corpos_ + cabecalhos_; }
    std::size_t fluxos() const { return fluxos_.size(); }
    // Answer bytes queued and not yet handed to the transport.
    std::size_t bytes_de_respostas() const { return respostas_; }
    // Grows whenever a request or an answer moves: header fields or body bytes taken, an answer
    // made or some of it sent. Pings, settings and window updates do not move it.
    std::uint64_t progresso() const { return progresso_; }
    // Requests answered so far.
    std::uint64_t concluidos() const { return concluidos_; }

private:
    struct Fluxo {
        std::string metodo, alvo;
        std::vector<std::pair<std::string, std::string>> cabecalhos;
        std::string corpo;
        std::size_t bytes_cabecalhos = 0, campos = 0;
        bool grande = false;
        bool respondido = false;  // answered before its body came (refused on its headers)
        bool conferida = false;   // a write whose key its headers already showed right
        RespostaHttp resposta;
        std::size_t enviado = 0;
        std::size_t resposta_reservada = 0;  // of the process's answer budget
    };
    using Iterador = std::map<std::int32_t, Fluxo>::iterator;

    static int ao_iniciar_cabecalhos(nghttp2_session*, const nghttp2_frame* f, void* u);
    static int ao_cabecalho(nghttp2_session*, const nghttp2_frame* f, const std::uint8_t* nome, std::size_t nn,
                            const std::uint8_t* valor, std::size_t nv, std::uint8_t, void* u);
    static int ao_dados(nghttp2_session* s, std::uint8_t, std::int32_t id, const std::uint8_t* d, std::size_t n,
                        void* u);
    static int ao_quadro(nghttp2_session*, const nghttp2_frame* f, void* u);
    static int ao_fechar_fluxo(nghttp2_session*, std::int32_t id, std::uint32_t, void* u);
    static ssize_t ler_corpo(nghttp2_session*, std::int32_t, std::uint8_t* buf, std::size_t tam, std::uint32_t* flags,
                             nghttp2_data_source* fonte, void*);

    int responder(std::int32_t id);
    int enviar(std::int32_t id, Fluxo& f, const std::string& metodo);
    // The stream's request headers are all in and its body is to come.
    void cabecalho_completo(std::int32_t id);
    bool reservar_pedido(std::size_t n);
    void descartar(Iterador it);
    void soltar_pedido(Fluxo& f);

    Compartilhado& palco_;
    std::string cliente_;
    nghttp2_session* sessao_ = nullptr;
    std::map<std::int32_t, Fluxo> fluxos_;
    std::size_t corpos_ = 0;      // request body bytes held by fluxos_
    std::size_t cabecalhos_ = 0;  // header bytes (as counted against the limit) held by fluxos_
    std::size_t respostas_ = 0;   // answer bytes reserved by fluxos_
    std::uint64_t progresso_ = 0, concluidos_ = 0;
};

}  // namespace palco::rede
