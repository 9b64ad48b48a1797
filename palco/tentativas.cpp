/*
 * Rate-limits pairing-key attempts with token buckets: one bucket per client address and one for
 * the whole network. Each bucket refills lazily by elapsed time whenever it is touched. tentar
 * spends a token from both buckets, or reports a block with a wait time, and acertou refunds the
 * token. Everything runs under one mutex. When the address table is full, buckets that are back to
 * full are forgotten first.
 */
#include <palco/tentativas.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace palco {

// The network bucket starts full.
LimiteTentativas::LimiteTentativas(double rajada, double por_segundo, std::size_t enderecos, double rajada_total,
                                   double por_segundo_total)
    : rajada_(rajada),
      por_segundo_(por_segundo),
      maximo_(enderecos),
      rajada_total_(rajada_total),
      por_segundo_total_(por_segundo_total),
      total_{rajada_total, Relogio::now()} {}

// Adds elapsed seconds times the rate, capped at the burst. Example: burst 5, rate 0.5 per second,
// 1 token, 4 seconds elapsed gives min(5, 1 + 2) = 3.
void LimiteTentativas::repor(Conta& c, Relogio::time_point agora, double rajada, double por_segundo) {
    double passados = std::chrono::duration<double>(agora - c.desde).count();
    if (passados > 0) c.fichas = std::min(rajada, c.fichas + passados * por_segundo);
    c.desde = agora;
}

std::optional<LimiteTentativas::Bloqueio> LimiteTentativas::tentar(std::string_view endereco,
                                                                   Relogio::time_point agora) {
    std::lock_guard lock(trava_);
    auto it = contas_.find(endereco);
    if (it == contas_.end()) {
        // Room is made before inserting, and a new address starts with a full bucket.
        if (contas_.size() >= maximo_) abrir_espaco(agora);
        it = contas_.emplace(std::string(endereco), Conta{rajada_, agora}).first;
    }
    Conta& c = it->second;
    repor(c, agora, rajada_, por_segundo_);
    repor(total_, agora, rajada_total_, por_segundo_total_);
    // The address is checked before the network, so a blocked address spends nothing from the
    // network bucket.
    if (c.fichas < 1) {
        // Example: 0.25 tokens at 0.5 per second gives ceil(0.75 / 0.5) = 2 seconds; the wait is
        // never below 1.
        Bloqueio b{std::max(1, int(std::ceil((1 - c.fichas) / por_segundo_))), !c.avisado, false};
        c.avisado = true;
        return b;
    }
    if (total_.fichas < 1) {
        Bloqueio b{std::max(1, int(std::ceil((1 - total_.fichas) / por_segundo_total_))), !total_.avisado, true};
        total_.avisado = true;
        return b;
    }
    c.fichas -= 1;
    total_.fichas -= 1;
    // a new episode gets its own log line
    if (c.fichas >= 1) c.avisado = false;
    if (total_.fichas >= 1) total_.avisado = false;
    return std::nullopt;
}

void LimiteTentativas::acertou(std::string_view endereco, Relogio::time_point agora) {
    std::lock_guard lock(trava_);
    if (auto it = contas_.find(endereco); it != contas_.end()) {
        repor(it->second, agora, rajada_, por_segundo_);
        // The refund is capped at the burst, so a correct key can never push a bucket above full.
        it->second.fichas = std::min(rajada_, it->second.fichas + 1);
    }
    repor(total_, agora, rajada_total_, por_segundo_total_);
    total_.fichas = std::min(rajada_total_, total_.fichas + 1);
}

void LimiteTentativas::abrir_espaco(Relogio::time_point agora) {
    // forget the addresses whose allowance is whole again; failing that, the fullest one
    for (auto it = contas_.begin(); it != contas_.end();) {
        repor(it->second, agora, rajada_, por_segundo_);
        it = it->second.fichas >= rajada_ ? contas_.erase(it) : std::next(it);
    }
    // If no bucket was full, the one with the most tokens left (the least recent guessing) is
    // dropped.
    if (contas_.size() >= maximo_ && !contas_.empty()) {
        auto mais_cheia = contas_.begin();
        for (auto it = contas_.begin(); it != contas_.end(); ++it)
            if (it->second.fichas > mais_cheia->second.fichas) mais_cheia = it;
        contas_.erase(mais_cheia);
    }
}

}  // namespace palco
