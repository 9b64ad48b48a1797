/*
 * Computes an in-place, unnormalised forward FFT of 1024 complex points. The constructor fills the
 * twiddle table and the bit-reversal table once. Callers write all inputs through data() before
 * each run(), which overwrites them with the spectrum.
 */
#pragma once
// A plain iterative radix-2 FFT (Cooley-Tukey, decimation in time) of 1024 points: the
// yardstick the FFT library is measured against. Twiddles and the bit-reversal table are made
// once, as a library plan would.

#include <audio_app/analyzer.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace bench {

class FftRadix2 final : public audio_app::Fft1024 {
public:
    static constexpr std::size_t n = audio_app::k_frame_size;

    FftRadix2() {
        for (std::size_t k = 0; k < n / 2; ++k) {
            // A negative angle gives the forward transform: with k = 256 and n = 1024 it is -π/2,
            // so the twiddle is (0, -1).
            double a = -2.0 * std::numbers::pi * double(k) / double(n);
            giro_[k] = {float(std::cos(a)), float(std::sin(a))};
        }
        std::size_t bits = 0;
        while ((std::size_t(1) << bits) < n) ++bits;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t r = 0;
            // Reverses the low `bits` bits of i: with bits = 10, i = 1 maps to 512.
            for (std::size_t b = 0; b < bits; ++b)
                if (i & (std::size_t(1) << b)) r |= std::size_t(1) << (bits - 1 - b);
            reverso_[i] = r;
        }
    }

    std::complex<float>* data() override { return dados_.data(); }

    void run() override {
        auto& x = dados_;
        // Swapping only when i < its partner exchanges each pair once; swapping on both visits
        // would undo it.
        for (std::size_t i = 0; i < n; ++i)
            if (i < reverso_[i]) std::swap(x[i], x[reverso_[i]]);
        for (std::size_t tamanho = 2; tamanho <= n; tamanho *= 2) {
            // passo strides through the n/2 twiddles: at tamanho = 2 only giro_[0] = 1 is used,
            // and at tamanho = n all of them are.
            const std::size_t metade = tamanho / 2, passo = n / tamanho;
            for (std::size_t inicio = 0; inicio < n; inicio += tamanho) {
                for (std::size_t k = 0; k < metade; ++k) {
                    std::complex<float> t = giro_[k * passo] * x[inicio + k + metade];
                    x[inicio + k + metade] = x[inicio + k] - t;
                    x[inicio + k] += t;
                }
            }
        }
    }

private:
    std::array<std::complex<float>, n> dados_{};
    std::array<std::complex<float>, n / 2> giro_{};
    std::array<std::size_t, n> reverso_{};
};

}  // namespace bench
