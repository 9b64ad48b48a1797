/*
 * Keeps the latest two seconds of mono sound as 16-bit samples in a ring guarded by one mutex.
 * receive writes each sample at total_ modulo the capacity and counts it. depois_de copies out
 * what follows a given sample number as little-endian bytes encoded by para_base64. total_ only
 * grows, so a sample's number stays the same for as long as the ring still holds it.
 */
#include <audio_app/som_recente.h>

#include <algorithm>
#include <cmath>

namespace audio_app {

SomRecente::SomRecente() : anel_(k_capacidade, 0) {}

void SomRecente::receive(std::span<const float> amostras) {
    std::lock_guard l(m_);
    for (float v : amostras) {
        // NaN and infinities become silence, and other values are clipped to [-1, 1], so 1.0 maps
        // to 32767 and -1.0 to -32767.
        const float limitado = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        anel_[total_ % k_capacidade] = static_cast<std::int16_t>(std::lrint(limitado * 32767.0f));
        ++total_;
    }
}

SomRecente::Trecho SomRecente::depois_de(std::uint64_t desde) const {
    std::vector<std::uint8_t> bytes;
    Trecho t;
    {
        std::lock_guard l(m_);
        t.ate = total_;
        // Example: after 100000 samples with a capacity of 96000, the oldest kept is number 4000.
        // Asking from 0 returns 96000 samples; asking from 200000 returns none, with ate = 100000.
        const std::uint64_t mais_antiga = total_ > k_capacidade ? total_ - k_capacidade : 0;
        const std::uint64_t de = std::clamp(desde, mais_antiga, total_);
        t.amostras = static_cast<std::size_t>(total_ - de);
        bytes.reserve(t.amostras * 2);
        for (std::uint64_t i = de; i < total_; ++i) {
            // The cast to unsigned keeps the two's-complement bits, so the low byte goes first and
            // the high byte second.
            const auto v = static_cast<std::uint16_t>(anel_[i % k_capacidade]);
            bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    }
    // The encoding runs after the lock is released, so receive is not held up by it.
    t.pcm_base64 = para_base64(bytes);
    return t;
}

std::string para_base64(std::span<const std::uint8_t> dados) {
    static constexpr char k_letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string saida;
    saida.reserve((dados.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < dados.size(); i += 3) {
        // The last group may hold only 1 or 2 bytes; the missing output letters become '=', so the
        // output length is always a multiple of four.
        const std::size_t n = std::min<std::size_t>(3, dados.size() - i);
        std::uint32_t v = std::uint32_t(dados[i]) << 16;
        if (n > 1) v |= std::uint32_t(dados[i + 1]) << 8;
        if (n > 2) v |= dados[i + 2];
        saida.push_back(k_letras[(v >> 18) & 63]);
        saida.push_back(k_letras[(v >> 12) & 63]);
        saida.push_back(n > 1 ? k_letras[(v >> 6) & 63] : '=');
        saida.push_back(n > 2 ? k_letras[v & 63] : '=');
    }
    return saida;
}

}  // namespace audio_app
