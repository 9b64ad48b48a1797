#pragma once
// The stage server's listening sockets.

#include <boost/beast/core/error.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace palco::rede {

// A TCP listener on 0.0.0.0 with a port the system picks: close-on-exec, address reuse,
// backlog 128, non-blocking. The descriptor (and the port), or the system's error text.
std::variant<int, std::string> abrir_escuta(std::uint16_t& porta);

}  // namespace palco::rede
