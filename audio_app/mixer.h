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

class Mixer {
public:
    using Output = std::function<void(std::span<const float>)>;

    Mixer(Output saida, std::size_t margem);

    void add(std::uint32_t fonte);
    void remove(std::uint32_t fonte);
    void receive(std::uint32_t fonte, std::span<const float> amostras);

    std::size_t pending(std::uint32_t fonte) const;

private:
    void mix();

    Output output_;
    std::size_t margin_;
    struct Fila {
        std::vector<float> amostras;
        bool atrasada = false;  // fell behind by more than the margin; not waited for
    };
    std::map<std::uint32_t, Fila> queues_;
    std::vector<float> mix_;
};

}  // namespace audio_app
