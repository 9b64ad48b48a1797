#pragma once
// Turns the captured sound into AudioLevels: 1024-sample frames (no overlap), Hann window,
// FFT, per-bin levels in dB mapped to 0..1, three bands, a 64-entry spectrum, smoothed.

#include <audio_app/capture.h>
#include <audio_app/levels.h>

#include <array>
#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace audio_app {

inline constexpr std::size_t k_frame_size = 1024;

// A forward complex FFT of 1024 points over its own buffer, in place, unnormalised.
class Fft1024 {
public:
    virtual ~Fft1024() = default;
    virtual std::complex<float>* data() = 0;
    virtual void run() = 0;
};

// FFTW's single-precision plan, made once.
std::unique_ptr<Fft1024> create_fftw_fft();

class AudioAnalyzer : public AudioReceiver {
public:
    explicit AudioAnalyzer(std::shared_ptr<SharedLevels> niveis, std::unique_ptr<Fft1024> fft = nullptr);

    void receive(std::span<const float> amostras) override;

    // Samples waiting for the next frame; 0 when the analyzer is poisoned.
    std::size_t pending_samples();

private:
    struct Estado {
        std::vector<float> acumulador;
        std::unique_ptr<Fft1024> fft;
    };
    void process_frame(Estado& estado);

    std::array<float, k_frame_size> window_;
    std::shared_ptr<SharedLevels> levels_;
    Guarded<Estado> state_;
};

}  // namespace audio_app
