#pragma once
// The core every part of the Pulse layer shares: one connection to the sound server (PulseAudio,
// or PipeWire through its PulseAudio server) on its own event thread, with every wait on the
// server bounded. Private to audio_app/: only the layer's own files include it.

#include <audio_app/capture.h>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <string>

namespace audio_app {

// What a wait that ran out of time answers.
inline constexpr char k_no_answer[] = "o servidor de som não respondeu";

class PulseConnection {
public:
    explicit PulseConnection(std::chrono::milliseconds timeout) : timeout_(timeout) {}
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Call with the loop unlocked; leaves it unlocked. `name` is the client name the server shows.
    MaybeError connect(const char* name);

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return ctx_; }

    std::string context_error() const { return pa_strerror(pa_context_errno(ctx_)); }

    // Waits with the loop locked until ready() holds or the time limit passes.
    bool wait_until(const std::function<bool()>& ready);

    // Waits for an operation started with the loop locked (its callback must signal the loop);
    // false when it did not finish.
    bool wait_for(pa_operation* op);

    static void signal(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

private:
    MaybeError connect_locked(const char* name);

    std::chrono::milliseconds timeout_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
};

// Holds the connection's loop locked for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}  // namespace audio_app
