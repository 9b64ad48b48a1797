#include <audio_app/mixer.h>

#include <algorithm>

namespace audio_app {

Mixer::Mixer(Output saida, std::size_t margem) : output_(std::move(saida)), margin_(margem) {}

void Mixer::add(std::uint32_t fonte) { queues_.try_emplace(fonte); }

void Mixer::remove(std::uint32_t fonte) {
    if (queues_.erase(fonte)) mix();  // it may have been the one the others waited for
}

std::size_t Mixer::pending(std::uint32_t fonte) const {
    auto it = queues_.find(fonte);
    return it == queues_.end() ? 0 : it->second.amostras.size();
}

void Mixer::receive(std::uint32_t fonte, std::span<const float> amostras) {
    auto it = queues_.find(fonte);
    if (it == queues_.end() || amostras.empty()) return;
    it->second.atrasada = false;  // it delivers again: the mix waits for it again
    it->second.amostras.insert(it->second.amostras.end(), amostras.begin(), amostras.end());
    mix();
}

void Mixer::mix() {
    std::size_t lider = 0;
    for (const auto& [fonte, fila] : queues_) lider = std::max(lider, fila.amostras.size());
    if (lider == 0) return;
    // the mix can go as far as the slowest stream that is still within the margin
    std::size_t n = lider;
    for (auto& [fonte, fila] : queues_) {
        if (fila.atrasada) continue;
        if (fila.amostras.size() + margin_ >= lider) n = std::min(n, fila.amostras.size());
        else fila.atrasada = true;
    }
    if (n == 0) return;
    mix_.assign(n, 0.0f);
    for (auto& [fonte, fila] : queues_) {
        std::size_t k = std::min(n, fila.amostras.size());
        for (std::size_t i = 0; i < k; ++i) mix_[i] += fila.amostras[i];
        fila.amostras.erase(fila.amostras.begin(), fila.amostras.begin() + std::ptrdiff_t(k));
    }
    output_(std::span<const float>(mix_));
}

}  // namespace audio_app
