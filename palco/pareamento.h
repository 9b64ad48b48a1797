#pragma once
// How a phone finds and joins the stage: the pairing key, the LAN address and the phone
// address that goes into the QR code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palco {

inline constexpr std::string_view k_alfabeto_chave = "abcdefghjkmnpqrstuvwxyz23456789";
// 31^10 keys: at the network-wide wrong-key rate (tentativas.h) a guesser needs millions of
// years on average; ten characters from an alphabet without look-alikes are still quick to type.
inline constexpr std::size_t k_tamanho_chave = 10;

// k_tamanho_chave characters drawn uniformly from the alphabet with the system's cryptographic random
// source. Throws std::system_error when the source cannot be read.
std::string gerar_chave();

// 32 hexadecimal digits (128 bits) from the same source: the session cookie's value.
std::string gerar_sessao();

// Same length and same bytes, in time that does not depend on where they differ.
bool chaves_iguais(std::string_view apresentada, std::string_view chave);

struct EnderecoInterface {
    bool ipv4 = false;
    bool loopback = false;
    std::string endereco;  // dotted or colon text
};

// The first non-loopback IPv4 address among the entries, in their order.
std::optional<std::string> escolher_endereco_lan(const EnderecoInterface* entradas, std::size_t n);

// The LAN address from the system's interface list (getifaddrs), or none.
std::optional<std::string> endereco_lan();

// "http://" + address (or 127.0.0.1) + ":" + port + "/remote?chave=" + key.
std::string endereco_celular(const std::optional<std::string>& lan, std::uint16_t porta, std::string_view chave);

}  // namespace palco
