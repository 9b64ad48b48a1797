/*
 * Produces the secrets and addresses a phone needs to pair. Keys and session ids come from
 * getrandom; both retry on EINTR and throw on any other failure. The LAN address is picked from
 * getifaddrs and built into the URL the QR code carries.
 */
#include <palco/pareamento.h>

#include <openssl/crypto.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace palco {

std::string gerar_chave() {
    // 248 is the largest multiple of 31 that fits in a byte: bytes at or above it are drawn
    // again, so every character is equally likely.
    constexpr unsigned k_limite = 256 - 256 % k_alfabeto_chave.size();
    std::string chave;
    // Each 16-byte read yields at most 16 characters, and fewer when bytes fall at or above
    // k_limite, so the loop repeats until the key is full. A byte of 40 becomes alphabet index 9.
    while (chave.size() < k_tamanho_chave) {
        unsigned char bytes[16];
        ssize_t n = getrandom(bytes, sizeof bytes, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        for (ssize_t i = 0; i < n && chave.size() < k_tamanho_chave; ++i)
            if (bytes[i] < k_limite) chave.push_back(k_alfabeto_chave[bytes[i] % k_alfabeto_chave.size()]);
    }
    return chave;
}

std::string gerar_sessao() {
    unsigned char bytes[16];
    std::size_t lidos = 0;
    // getrandom may return fewer bytes than asked, so reading continues from where the last call
    // stopped until all 16 are filled.
    while (lidos < sizeof bytes) {
        ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        lidos += std::size_t(n);
    }
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string s;
    // High nibble first, two digits per byte: 0xa7 becomes "a7".
    for (unsigned char b : bytes) s += {k_hex[b >> 4], k_hex[b & 15]};
    return s;
}

bool chaves_iguais(std::string_view apresentada, std::string_view chave) {
    // A length mismatch returns early, so only the length can show in timing, never the content.
    if (apresentada.size() != chave.size()) return false;
    return CRYPTO_memcmp(apresentada.data(), chave.data(), chave.size()) == 0;
}

std::optional<std::string> escolher_endereco_lan(const EnderecoInterface* entradas, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (entradas[i].ipv4 && !entradas[i].loopback) return entradas[i].endereco;
    return std::nullopt;
}

std::optional<std::string> endereco_lan() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return std::nullopt;
    std::vector<EnderecoInterface> entradas;
    for (ifaddrs* i = lista; i; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_name) continue;
        int familia = i->ifa_addr->sa_family;
        // IPv6 entries are still collected, though escolher_endereco_lan only ever picks an IPv4
        // one.
        if (familia != AF_INET && familia != AF_INET6) continue;
        char texto[INET6_ADDRSTRLEN] = {};
        const void* bruto = familia == AF_INET
                                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr)
                                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr);
        if (!inet_ntop(familia, bruto, texto, sizeof texto)) continue;
        entradas.push_back({familia == AF_INET, (i->ifa_flags & IFF_LOOPBACK) != 0, texto});
    }
    // Freeing the list before choosing is fine because each entry has copied its address text into
    // its own std::string.
    freeifaddrs(lista);
    return escolher_endereco_lan(entradas.data(), entradas.size());
}

std::string endereco_celular(const std::optional<std::string>& lan, std::uint16_t porta, std::string_view chave) {
    return "http://" + lan.value_or("127.0.0.1") + ":" + std::to_string(porta) + "/remote?chave=" + std::string(chave);
}

}  // namespace palco
