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
inline constexpr std::size_t k_corpos_por_conexao = 8 * 1024 * 1024;

// Connections held at once, from one client address and in total. The total is also kept
// under half of the process's descriptor limit, which the window engine, the sound server and
// Downloads share.
inline constexpr std::size_t k_conexoes_por_endereco = 64;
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

}  // namespace palco::rede
