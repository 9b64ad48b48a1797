#pragma once
// Wrong pairing keys per client address. Each address has a small allowance that refills at a
// steady rate; a wrong key spends one. While an address has none left, its writes are answered
// 429 without looking at the key, so guessing goes no faster than the refill. Addresses that
// never present a wrong key cost one atomic load per write.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace palco {

class LimiteTentativas {
public:
    using Relogio = std::chrono::steady_clock;

    LimiteTentativas(double rajada, double por_segundo, std::size_t enderecos);

    struct Bloqueio {
        int segundos;   // until the next attempt is allowed, at least 1
        bool primeiro;  // the first refusal for this address: worth a log line
    };
    // Whether the address must wait before presenting a key again.
    std::optional<Bloqueio> bloqueado(std::string_view endereco, Relogio::time_point agora = Relogio::now());
    // A wrong key from the address.
    void errou(std::string_view endereco, Relogio::time_point agora = Relogio::now());

private:
    struct Conta {
        double fichas;
        Relogio::time_point desde;
        bool avisado = false;
    };
    void repor(Conta& c, Relogio::time_point agora) const;
    void abrir_espaco(Relogio::time_point agora);

    const double rajada_, por_segundo_;
    const std::size_t maximo_;
    std::mutex trava_;
    std::map<std::string, Conta, std::less<>> contas_;
    std::atomic<std::size_t> tamanho_{0};
};

}  // namespace palco
