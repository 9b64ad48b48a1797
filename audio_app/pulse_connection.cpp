/*
 * Owns one threaded PulseAudio main loop and one context on it, and bounds every wait on the
 * server by the timeout given at construction. connect creates the loop, then, holding its lock,
 * starts the event thread, creates the context and waits until it is ready or has failed.
 * wait_until and wait_for must be called with the loop locked: pa_threaded_mainloop_wait releases
 * that lock while the event thread runs the callbacks that signal it. The destructor clears the
 * callbacks before disconnecting, so none reach an object being destroyed.
 */
#include <audio_app/pulse_connection.h>

namespace audio_app {

PulseConnection::~PulseConnection() {
    // A connection whose connect never made a loop has nothing to release.
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    if (ctx_) {
        // The callbacks are cleared under the lock first, so disconnecting cannot call back into
        // this object while it is being destroyed.
        pa_context_set_state_callback(ctx_, nullptr, nullptr);
        pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
    }
    pa_threaded_mainloop_unlock(loop_);
    // The event thread is stopped only after the lock is released, then the loop is freed.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

MaybeError PulseConnection::connect(const char* name) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return std::string("servidor de som: sem memória");
    pa_threaded_mainloop_lock(loop_);
    MaybeError error = connect_locked(name);
    pa_threaded_mainloop_unlock(loop_);
    return error;
}

// Arms a one-shot timer on the loop for now plus timeout_. Its callback runs on the event thread,
// sets fired and signals, so the wait wakes either on a real signal or on the timer. The result is
// ready() checked once more at the end, so a condition met just as the timer fired still counts.
bool PulseConnection::wait_until(const std::function<bool()>& ready) {
    if (ready()) return true;
    struct Alarm {
        pa_threaded_mainloop* loop;
        bool fired = false;
    } alarm{loop_};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval when;
    pa_gettimeofday(&when);
    // Example: a 4000 ms timeout adds 4000 × 1000 = 4,000,000 µs to the current time.
    pa_timeval_add(&when, pa_usec_t(timeout_.count()) * PA_USEC_PER_MSEC);
    pa_time_event* event = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* a = static_cast<Alarm*>(data);
            a->fired = true;
            pa_threaded_mainloop_signal(a->loop, 0);
        },
        &alarm);
    while (!ready() && !alarm.fired) pa_threaded_mainloop_wait(loop_);
    // The timer is freed whether or not it fired, because alarm lives on this stack frame.
    api->time_free(event);
    return ready();
}

bool PulseConnection::wait_for(pa_operation* op) {
    if (!op) return false;
    // Any state other than running, whether done or cancelled, ends the wait.
    bool ok = wait_until([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    // An operation still running at the timeout is cancelled, so its callback stops writing into
    // data on the caller's frame.
    if (!ok) pa_operation_cancel(op);
    pa_operation_unref(op);
    return ok;
}

MaybeError PulseConnection::connect_locked(const char* name) {
    // The caller holds the lock, so the freshly started thread cannot run callbacks until
    // wait_until releases it.
    if (pa_threaded_mainloop_start(loop_) < 0) return std::string("servidor de som: a thread não iniciou");
    ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name);
    if (!ctx_) return std::string("servidor de som: sem memória");
    pa_context_set_state_callback(
        ctx_, [](pa_context*, void* loop) { signal(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
    // NOAUTOSPAWN: when no server is running, the connect fails instead of starting one.
    if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return context_error();
    auto ready_or_failed = [this] {
        pa_context_state_t s = pa_context_get_state(ctx_);
        // Stops waiting on success and also on any failed or terminated state, so a refused
        // connection does not have to run out the timeout.
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    };
    if (!wait_until(ready_or_failed)) return std::string(k_no_answer);
    // A wait that ended on failure reports the server's error text rather than the timeout
    // message.
    if (pa_context_get_state(ctx_) != PA_CONTEXT_READY) return context_error();
    return std::nullopt;
}

}  // namespace audio_app
