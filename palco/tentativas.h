#pragma once
// Wrong pairing keys, per client address and from all addresses together. Each address has a
// small allowance that refills at a steady rate, and so does the whole network; comparing a key
// spends one from both before the comparison, and a right key gives it back. While either has
// none left, writes are answered 429 without looking at the key, so guessing goes no faster
// than the refill however many addresses it comes from.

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

    LimiteTentativas(double rajada, double por_segundo, std::size_t enderecos, double rajada_total,
                     double por_segundo_total);

    struct Bloqueio {
        int segundos;   // until the next attempt is allowed, at least 1
        bool primeiro;  // the first refusal for this address (or, when total, for the network)
        bool total;     // the network's allowance ran out, not this address's
    };
    // Spends one attempt for the address, or says how long it must wait.
    std::optional<Bloqueio> tentar(std::string_view endereco, Relogio::time_point agora = Relogio::now());
    // The key of the attempt just spent was right: it costs nothing.
    void acertou(std::string_view endereco, Relogio::time_point agora = Relogio::now());

private:
    struct Conta {
        double fichas;
        Relogio::time_point desde;
        bool avisado = false;
    };
    static void repor(Conta& c, Relogio::time_point agora, double rajada, double por_segundo);
    void abrir_espaco(Relogio::time_point agora);

    const double rajada_, por_segundo_;
    const std::size_t maximo_;
    const double rajada_total_, por_segundo_total_;
    std::mutex trava_;
    std::map<std::string, Conta, std::less<>> contas_;
    Conta total_;
};

}  // namespace palco
