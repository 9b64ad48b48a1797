#pragma once
// A byte budget shared by every connection of the process: a holder reserves before it keeps
// bytes and gives them back when it lets go. A reservation that would pass the limit is
// refused whole, so the newest holder is the one turned away.

#include <atomic>
#include <cstddef>

namespace palco::rede {

class Orcamento {
public:
    explicit Orcamento(std::size_t limite) : limite_(limite) {}

    bool reservar(std::size_t n) {
        std::size_t atual = usado_.load(std::memory_order_relaxed);
        do {
            if (n > limite_ - atual) return false;
        } while (!usado_.compare_exchange_weak(atual, atual + n, std::memory_order_relaxed));
        return true;
    }
    void devolver(std::size_t n) { usado_.fetch_sub(n, std::memory_order_relaxed); }
    std::size_t usado() const { return usado_.load(std::memory_order_relaxed); }

private:
    const std::size_t limite_;
    std::atomic<std::size_t> usado_{0};
};

}  // namespace palco::rede
