#pragma once
// The HTTPS listener's self-signed certificate, made anew at every start.

#include <optional>
#include <string>
#include <variant>

namespace palco {

struct MaterialHttps {
    std::string certificado_der;
    std::string chave_pkcs8_der;
};

inline constexpr const char* k_nome_certificado = "PRISMOTRON (palco local)";

// ECDSA P-256, self-signed with SHA-256; names localhost, 127.0.0.1 and the LAN address when
// given; server authentication; valid from one day ago for 398 days. An error text on failure.
std::variant<MaterialHttps, std::string> gerar_material_https(const std::optional<std::string>& lan);

}  // namespace palco
