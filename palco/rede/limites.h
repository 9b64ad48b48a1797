#pragma once
// Every bound the stage server puts on what a client can make it hold or do, in one place.
// A phone needs a small fraction of each; a stranger on the network gets no further.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace palco::rede {

// Time
inline constexpr auto k_ocioso = std::chrono::seconds(300);  // an idle keep-alive connection
inline constexpr auto k_inicio = std::chrono::seconds(30);   // TLS handshake, first bytes
// A request under way (a header block or body begun, an answer waiting for the client to take
// it) must move within this time; keep-alive pings do not count as moving.
inline constexpr auto k_progresso = std::chrono::seconds(10);
// An HTTP/1.1 body, whole: 2 MiB in this time is 70 KB/s, far below any phone's Wi-Fi.
inline constexpr auto k_corpo_inteiro = std::chrono::seconds(30);
// A connection that has not completed a request for this long may lose its place to a new
// one when the server is full, busy or not: holding a place costs a completed request now
// and then, which a phone's poll does every 120 ms and a stalled stream never does.
inline constexpr auto k_sem_pedido = std::chrono::seconds(5);

// One request's header block, the same for HTTP/1.1 and HTTP/2: bytes (HTTP/2 counts each
// field as name + value + 32, as its header table does) and number of fields.
inline constexpr std::size_t k_limite_cabecalhos = 64 * 1024;
inline constexpr std::size_t k_campos_por_pedido = 200;

// The HTTP/1.1 read buffer: the header block plus room for the next read. Bytes the parser
// cannot consume (a line that never ends, in the header or a chunk's size) stop here.
inline constexpr std::size_t k_limite_leitura = k_limite_cabecalhos + 64 * 1024;

// HTTP/2: streams open at once per connection, and request bodies held at once per
// connection (each body alone is capped by the route's body limit).
inline constexpr std::uint32_t k_fluxos_por_conexao = 128;
inline constexpr std::size_t k_corpos_por_conexao = 4 * 1024 * 1024;
inline constexpr std::size_t k_cabecalhos_por_conexao = 1024 * 1024;
// Answers queued on one HTTP/2 connection and not yet taken by the client (a stream whose
// flow-control window stays shut holds its answer).
inline constexpr std::size_t k_respostas_por_conexao = 4 * 1024 * 1024;

// The whole process: request bytes held (header fields and bodies of requests not yet
// answered) and answer bytes queued, over every connection. Past either, the newest request
// is refused, so thousands of connections each within their own share still cannot take the
// machine's memory.
inline constexpr std::size_t k_orcamento_pedidos = 64 * 1024 * 1024;
inline constexpr std::size_t k_orcamento_respostas = 64 * 1024 * 1024;

// Connections held at once, from one client address and in total. The total is also kept
// under half of the process's descriptor limit, which the window engine, the sound server and
// Downloads share. A phone's browser opens at most six per origin, and the page has two (HTTP
// and HTTPS); 16 per address leaves the total to no fewer than 256 addresses.
inline constexpr std::size_t k_conexoes_por_endereco = 16;
inline constexpr std::size_t k_conexoes_total = 4096;
inline constexpr std::size_t k_conexoes_total_minimo = 16;

// After a failed accept (out of descriptors, network down...): first wait, longest wait.
inline constexpr auto k_espera_aceitar = std::chrono::milliseconds(50);
inline constexpr auto k_espera_aceitar_maxima = std::chrono::seconds(2);

// Wrong pairing keys per client address: a burst, then a steady rate; past that the address
// is answered 429 for every write until its allowance comes back.
inline constexpr double k_tentativas_rajada = 5;
inline constexpr double k_tentativas_por_segundo = 1;
inline constexpr std::size_t k_enderecos_lembrados = 4096;
// Wrong keys from every address together: at most 10 + 5 a second can be compared, however
// many addresses a guesser spreads over. A phone that has written with the right key carries
// the session cookie and is not held back by either.
inline constexpr double k_tentativas_rajada_total = 10;
inline constexpr double k_tentativas_por_segundo_total = 5;

}  // namespace palco::rede
