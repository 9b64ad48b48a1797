#pragma once
// Turns the captured sound into AudioLevels: 1024-sample frames (no overlap), Hann window,
// FFT, per-bin levels in dB mapped to 0..1, three bands, a 64-entry spectrum, smoothed.

#include <audio_app/captura.h>
#include <audio_app/niveis.h>

#include <array>
#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace audio_app {

inline constexpr std::size_t k_quadro = 1024;

// A forward complex FFT of 1024 points over its own buffer, in place, unnormalised.
class Fft1024 {
public:
    virtual ~Fft1024() = default;
    virtual std::complex<float>* dados() = 0;
    virtual void executar() = 0;
};

// FFTW's single-precision plan, made once.
std::unique_ptr<Fft1024> criar_fft_fftw();

class AudioAnalyzer : public ReceptorAudio {
public:
    explicit AudioAnalyzer(std::shared_ptr<NiveisCompartilhados> niveis, std::unique_ptr<Fft1024> fft = nullptr);

    void receber(std::span<const float> amostras) override;

    // Samples waiting for the next frame; 0 when the analyzer is poisoned.
    std::size_t acumuladas();

private:
    struct Estado {
        std::vector<float> acumulador;
        std::unique_ptr<Fft1024> fft;
    };
    void processar_quadro(Estado& estado);

    std::array<float, k_quadro> janela_;
    std::shared_ptr<NiveisCompartilhados> niveis_;
    Protegido<Estado> estado_;
};

}  // namespace audio_app
