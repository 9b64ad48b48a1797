#pragma once
// A value behind a mutex that refuses further use once a holder left by an exception
// ("poisoned"): whatever the holder was changing may be half done, so nobody reads it again.

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace audio_app {

template <class T>
class Guarded {
public:
    template <class... A>
    explicit Guarded(A&&... args) : value_(std::forward<A>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    class Access {
    public:
        Access(Access&&) noexcept = default;
        Access& operator=(Access&&) = delete;
        ~Access() {
            // runs before the lock is let go: the next holder sees the poison
            if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class Guarded;
        Access(Guarded* dono, std::unique_lock<std::mutex> trava)
            : owner_(dono), lock_(std::move(trava)), exceptions_(std::uncaught_exceptions()) {}
        Guarded* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    // Blocks for the lock; empty when the value is poisoned.
    std::optional<Access> lock() {
        std::unique_lock<std::mutex> trava(mutex_);
        if (poisoned_) return std::nullopt;
        return Access(this, std::move(trava));
    }

    bool poisoned() {
        std::lock_guard<std::mutex> trava(mutex_);
        return poisoned_;
    }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_;
};

}  // namespace audio_app
