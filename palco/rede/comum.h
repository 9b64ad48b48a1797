#pragma once
// What the stage server's connections share: library aliases, time limits and small helpers.

#include <palco/rede/limites.h>
#include <palco/rotas.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <string>
#include <string_view>

namespace palco::rede {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

inline constexpr std::string_view k_prefacio = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

inline void registrar(const std::string& linha) {
    std::string s = linha + "\n";
    // one write per line, so lines from several threads never interleave
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, s.data(), s.size());
}

inline std::string minusculo(std::string_view s) {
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

}  // namespace palco::rede
