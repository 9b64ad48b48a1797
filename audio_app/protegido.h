#pragma once
// A value behind a mutex that refuses further use once a holder left by an exception
// ("poisoned"): whatever the holder was changing may be half done, so nobody reads it again.

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace audio_app {

template <class T>
class Protegido {
public:
    template <class... A>
    explicit Protegido(A&&... args) : valor_(std::forward<A>(args)...) {}
    Protegido(const Protegido&) = delete;
    Protegido& operator=(const Protegido&) = delete;

    class Acesso {
    public:
        Acesso(Acesso&&) noexcept = default;
        Acesso& operator=(Acesso&&) = delete;
        ~Acesso() {
            // runs before the lock is let go: the next holder sees the poison
            if (trava_.owns_lock() && std::uncaught_exceptions() > excecoes_) dono_->envenenado_ = true;
        }
        T& operator*() const { return dono_->valor_; }
        T* operator->() const { return &dono_->valor_; }

    private:
        friend class Protegido;
        Acesso(Protegido* dono, std::unique_lock<std::mutex> trava)
            : dono_(dono), trava_(std::move(trava)), excecoes_(std::uncaught_exceptions()) {}
        Protegido* dono_;
        std::unique_lock<std::mutex> trava_;
        int excecoes_;
    };

    // Blocks for the lock; empty when the value is poisoned.
    std::optional<Acesso> travar() {
        std::unique_lock<std::mutex> trava(mutex_);
        if (envenenado_) return std::nullopt;
        return Acesso(this, std::move(trava));
    }

    bool envenenado() {
        std::lock_guard<std::mutex> trava(mutex_);
        return envenenado_;
    }

private:
    std::mutex mutex_;
    bool envenenado_ = false;
    T valor_;
};

}  // namespace audio_app
