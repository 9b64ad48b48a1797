#include <audio_app/misturador.h>

#include <algorithm>

namespace audio_app {

Misturador::Misturador(Saida saida, std::size_t margem) : saida_(std::move(saida)), margem_(margem) {}

void Misturador::adicionar(std::uint32_t fonte) { filas_.try_emplace(fonte); }

void Misturador::remover(std::uint32_t fonte) {
    if (filas_.erase(fonte)) misturar();  // it may have been the one the others waited for
}

std::size_t Misturador::pendentes(std::uint32_t fonte) const {
    auto it = filas_.find(fonte);
    return it == filas_.end() ? 0 : it->second.amostras.size();
}

void Misturador::receber(std::uint32_t fonte, std::span<const float> amostras) {
    auto it = filas_.find(fonte);
    if (it == filas_.end() || amostras.empty()) return;
    it->second.atrasada = false;  // it delivers again: the mix waits for it again
    it->second.amostras.insert(it->second.amostras.end(), amostras.begin(), amostras.end());
    misturar();
}

void Misturador::misturar() {
    std::size_t lider = 0;
    for (const auto& [fonte, fila] : filas_) lider = std::max(lider, fila.amostras.size());
    if (lider == 0) return;
    // the mix can go as far as the slowest stream that is still within the margin
    std::size_t n = lider;
    for (auto& [fonte, fila] : filas_) {
        if (fila.atrasada) continue;
        if (fila.amostras.size() + margem_ >= lider) n = std::min(n, fila.amostras.size());
        else fila.atrasada = true;
    }
    if (n == 0) return;
    mistura_.assign(n, 0.0f);
    for (auto& [fonte, fila] : filas_) {
        std::size_t k = std::min(n, fila.amostras.size());
        for (std::size_t i = 0; i < k; ++i) mistura_[i] += fila.amostras[i];
        fila.amostras.erase(fila.amostras.begin(), fila.amostras.begin() + std::ptrdiff_t(k));
    }
    saida_(std::span<const float>(mistura_));
}

}  // namespace audio_app
