#pragma once
// Mixes the sound of several capture streams into one signal. Each stream delivers at its own
// pace; the mix goes out as soon as every stream that keeps up has delivered. A stream that
// falls further behind than a set margin (stalled: its output is idle, or the server holds it)
// stops holding the others: what it has is mixed in, the rest of its share counts as silence,
// and the mix no longer waits for it until it delivers again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace audio_app {

class Misturador {
public:
    using Saida = std::function<void(std::span<const float>)>;

    Misturador(Saida saida, std::size_t margem);

    void adicionar(std::uint32_t fonte);
    void remover(std::uint32_t fonte);
    void receber(std::uint32_t fonte, std::span<const float> amostras);

    std::size_t pendentes(std::uint32_t fonte) const;

private:
    void misturar();

    Saida saida_;
    std::size_t margem_;
    struct Fila {
        std::vector<float> amostras;
        bool atrasada = false;  // fell behind by more than the margin; not waited for
    };
    std::map<std::uint32_t, Fila> filas_;
    std::vector<float> mistura_;
};

}  // namespace audio_app
