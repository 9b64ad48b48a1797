#include <audio_app/analyzer.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace audio_app {

namespace {

constexpr float k_escala = 1.0f / 512.0f;
constexpr float k_piso = 1e-9f;
constexpr float k_suavizacao = 0.3f;

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& planejador() {
    static std::mutex m;
    return m;
}

class FftFftw final : public Fft1024 {
public:
    FftFftw() {
        buffer_ = fftwf_alloc_complex(k_frame_size);
        if (!buffer_) throw std::bad_alloc();
        std::lock_guard<std::mutex> trava(planejador());
        plano_ = fftwf_plan_dft_1d(int(k_frame_size), buffer_, buffer_, FFTW_FORWARD, FFTW_ESTIMATE);
        if (!plano_) {
            fftwf_free(buffer_);
            throw std::runtime_error("FFT: plano não criado");
        }
    }
    ~FftFftw() override {
        std::lock_guard<std::mutex> trava(planejador());
        fftwf_destroy_plan(plano_);
        fftwf_free(buffer_);
    }
    std::complex<float>* data() override { return reinterpret_cast<std::complex<float>*>(buffer_); }
    void run() override { fftwf_execute(plano_); }

private:
    fftwf_complex* buffer_ = nullptr;
    fftwf_plan plano_ = nullptr;
};

// 20 log10(max(|x| / 512, 1e-9)) mapped to 0..1; the squared magnitude is summed in double,
// where no float can overflow it, so 10 log10 of the power gives the same dB.
float nivel(std::complex<float> x) {
    const double re = x.real(), im = x.imag();
    const float potencia = float((re * re + im * im) * (double(k_escala) * double(k_escala)));
    const float db = 10.0f * std::log10(std::max(potencia, k_piso * k_piso));
    const float l = (db + 90.0f) / 70.0f;
    // written so that NaN (from NaN or infinite samples) gives 0: the smoothing would keep it forever
    return l > 0.0f ? std::min(l, 1.0f) : 0.0f;
}

}  // namespace

std::unique_ptr<Fft1024> create_fftw_fft() { return std::make_unique<FftFftw>(); }

AudioAnalyzer::AudioAnalyzer(std::shared_ptr<SharedLevels> niveis, std::unique_ptr<Fft1024> fft)
    : levels_(std::move(niveis)) {
    for (std::size_t i = 0; i < k_frame_size; ++i)
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(k_frame_size - 1)));
    auto estado = state_.lock();
    (*estado)->acumulador.reserve(2 * k_frame_size);
    (*estado)->fft = fft ? std::move(fft) : create_fftw_fft();
}

std::size_t AudioAnalyzer::pending_samples() {
    auto estado = state_.lock();
    return estado ? (*estado)->acumulador.size() : 0;
}

void AudioAnalyzer::receive(std::span<const float> amostras) {
    if (amostras.empty()) return;
    auto estado = state_.lock();
    if (!estado) return;  // poisoned: this capture's sound is ignored from now on
    auto& acumulador = (*estado)->acumulador;
    acumulador.insert(acumulador.end(), amostras.begin(), amostras.end());
    std::size_t usadas = 0;
    while (acumulador.size() - usadas >= k_frame_size) {
        std::complex<float>* dados = (*estado)->fft->data();
        for (std::size_t i = 0; i < k_frame_size; ++i) dados[i] = {acumulador[usadas + i] * window_[i], 0.0f};
        usadas += k_frame_size;
        process_frame(**estado);
    }
    acumulador.erase(acumulador.begin(), acumulador.begin() + std::ptrdiff_t(usadas));
}

void AudioAnalyzer::process_frame(Estado& estado) {
    estado.fft->run();
    const std::complex<float>* x = estado.fft->data();

    // bins 256..511 take part in nothing, so only 0..255 are evaluated
    std::array<float, 256> l;
    for (std::size_t k = 0; k < l.size(); ++k) l[k] = nivel(x[k]);
    float bass = 0, mid = 0, treble = 0;
    for (std::size_t k = 1; k <= 4; ++k) bass += l[k];
    bass *= 0.25f;
    for (std::size_t k = 5; k <= 41; ++k) mid += l[k];
    mid /= 37.0f;
    for (std::size_t k = 42; k <= 255; ++k) treble += l[k];
    treble /= 214.0f;
    std::array<float, 64> espectro;
    for (std::size_t i = 0; i < 64; ++i) espectro[i] = l[4 * i];

    auto niveis = levels_->lock();
    if (!niveis) return;  // a poisoned record stays as it is
    AudioLevels& n = **niveis;
    const float a = k_suavizacao;
    n.bass += (bass - n.bass) * a;
    n.mid += (mid - n.mid) * a;
    n.treble += (treble - n.treble) * a;
    n.volume += ((bass + mid + treble) / 3.0f - n.volume) * a;
    for (std::size_t i = 0; i < n.spectrum.size(); ++i) n.spectrum[i] += (espectro[i] - n.spectrum[i]) * a;
}

}  // namespace audio_app
