#include <palco/tentativas.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace palco {

LimiteTentativas::LimiteTentativas(double rajada, double por_segundo, std::size_t enderecos)
    : rajada_(rajada), por_segundo_(por_segundo), maximo_(enderecos) {}

void LimiteTentativas::repor(Conta& c, Relogio::time_point agora) const {
    double passados = std::chrono::duration<double>(agora - c.desde).count();
    if (passados > 0) c.fichas = std::min(rajada_, c.fichas + passados * por_segundo_);
    c.desde = agora;
}

std::optional<LimiteTentativas::Bloqueio> LimiteTentativas::bloqueado(std::string_view endereco,
                                                                      Relogio::time_point agora) {
    if (tamanho_.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard lock(trava_);
    auto it = contas_.find(endereco);
    if (it == contas_.end()) return std::nullopt;
    Conta& c = it->second;
    repor(c, agora);
    if (c.fichas >= 1) return std::nullopt;
    Bloqueio b{std::max(1, int(std::ceil((1 - c.fichas) / por_segundo_))), !c.avisado};
    c.avisado = true;
    return b;
}

void LimiteTentativas::errou(std::string_view endereco, Relogio::time_point agora) {
    std::lock_guard lock(trava_);
    auto it = contas_.find(endereco);
    if (it == contas_.end()) {
        if (contas_.size() >= maximo_) abrir_espaco(agora);
        it = contas_.emplace(std::string(endereco), Conta{rajada_, agora}).first;
        tamanho_.store(contas_.size(), std::memory_order_release);
    }
    repor(it->second, agora);
    it->second.fichas -= 1;
}

void LimiteTentativas::abrir_espaco(Relogio::time_point agora) {
    // forget the addresses whose allowance is whole again; failing that, the fullest one
    for (auto it = contas_.begin(); it != contas_.end();) {
        repor(it->second, agora);
        it = it->second.fichas >= rajada_ ? contas_.erase(it) : std::next(it);
    }
    if (contas_.size() >= maximo_ && !contas_.empty()) {
        auto mais_cheia = contas_.begin();
        for (auto it = contas_.begin(); it != contas_.end(); ++it)
            if (it->second.fichas > mais_cheia->second.fichas) mais_cheia = it;
        contas_.erase(mais_cheia);
    }
    tamanho_.store(contas_.size(), std::memory_order_release);
}

}  // namespace palco
