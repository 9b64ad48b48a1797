#pragma once
// The captured application's latest sound, kept for the desk page, which mixes it into takes:
// a bounded ring of the mono samples the analyzer gets, numbered from the capture's start, so
// the page asks for what came after the last sample it took.

#include <audio_app/capture.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace audio_app {

class SomRecente : public AudioReceiver {
public:
    static constexpr unsigned k_taxa = 48000;
    // Two seconds: a page that polls late loses the oldest, never grows this.
    static constexpr std::size_t k_capacidade = 2 * k_taxa;

    SomRecente();
    void receive(std::span<const float> amostras) override;

    struct Trecho {
        std::uint64_t ate = 0;     // the number of the sample after the last one in pcm
        std::string pcm_base64;    // 16-bit little-endian samples
        std::size_t amostras = 0;  // how many are in pcm
    };
    // The samples numbered from `desde` on (or the oldest still kept, when the page is later).
    Trecho depois_de(std::uint64_t desde) const;

private:
    mutable std::mutex m_;
    std::vector<std::int16_t> anel_;
    std::uint64_t total_ = 0;
};

// Hands every delivery to two receivers: the analyzer and the page's copy.
class ReceptorDuplo : public AudioReceiver {
public:
    ReceptorDuplo(std::shared_ptr<AudioReceiver> a, std::shared_ptr<AudioReceiver> b)
        : a_(std::move(a)), b_(std::move(b)) {}
    void receive(std::span<const float> amostras) override {
        a_->receive(amostras);
        b_->receive(amostras);
    }

private:
    std::shared_ptr<AudioReceiver> a_, b_;
};

std::string para_base64(std::span<const std::uint8_t> dados);

}  // namespace audio_app
