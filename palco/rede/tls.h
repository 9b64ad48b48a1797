#pragma once
// The TLS side of the HTTPS listener: a server context from the certificate, ALPN "h2" then
// "http/1.1".

#include <palco/certificado.h>

#include <boost/asio/ssl.hpp>

#include <memory>
#include <string>
#include <variant>

namespace palco::rede {

// The context, or OpenSSL's error text.
std::variant<std::unique_ptr<boost::asio::ssl::context>, std::string> contexto_tls(const MaterialHttps& m);

}  // namespace palco::rede
