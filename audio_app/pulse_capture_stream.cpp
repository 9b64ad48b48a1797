/*
 * Records each playing stream that passes the filter through its own monitor record, bound to that
 * sink input, and mixes their first channels into one signal for the receiver. start opens a
 * connection, subscribes to sink-input events, lists the sink inputs already playing and waits
 * until none of their records is still being created. Later events record new streams and forget
 * removed ones. The callbacks run on the connection's loop thread, so records_, queries_, the
 * mixer and closing_ change there or with the loop locked. stop, also run by the destructor,
 * cancels pending queries and lets every record go before dropping the connection.
 */
#include <audio_app/mixer.h>
#include <audio_app/pulse_capture_stream.h>
#include <audio_app/pulse_connection.h>
#include <audio_app/pulse_sink_input.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace audio_app {

namespace {

// The streams of a filter recorded one by one and mixed.
class PulseCaptureStream final : public CaptureStream {
public:
    // The mixer's output calls deliver on this object, synchronously from Mixer::receive or
    // Mixer::remove.
    PulseCaptureStream(const PulseOptions& options, ContentFilter filter, StreamConfig config)
        : options_(options),
          filter_(std::move(filter)),
          config_(config),
          mixer_([this](std::span<const float> mix) { deliver(mix); }, options.mix_margin) {}

    // Clears every callback that points at this object before it is destroyed.
    ~PulseCaptureStream() override { (void)stop(); }

    MaybeError set_receiver(std::shared_ptr<AudioReceiver> receiver) override {
        // A null receiver is refused, and any receiver set earlier stays.
        if (!receiver) return std::string("captura: saída de áudio ausente");
        receiver_ = std::move(receiver);
        return std::nullopt;
    }

    MaybeError start() override {
        // A second start while connected is refused.
        if (connection_) return std::string("captura: já iniciada");
        // Zero channels would make on_read divide by zero when it counts frames.
        if (config_.channels == 0) return std::string("captura: nenhum canal pedido");
        auto connection = std::make_unique<PulseConnection>(options_.timeout);
        // On failure connection_ stays empty, so failed() and stop() see no capture.
        if (MaybeError error = connection->connect("prismotron captura")) return error;
        connection_ = std::move(connection);
        MaybeError error;
        {
            LoopLock lock(connection_->loop());
            error = start_locked();
            // Undoes, under the same lock, whatever start_locked set up before it failed: the
            // subscribe callback, queries and records.
            if (error) close_locked();
        }
        // The connection is dropped only after the lock's scope has ended.
        if (error) connection_.reset();
        return error;
    }

    bool failed() override {
        if (!connection_) return false;
        LoopLock lock(connection_->loop());
        // A failed or terminated context cannot deliver again, so the capture is over.
        return !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection_->context()));
    }

    MaybeError stop() override {
        // With no capture, or when called twice, stop does nothing and succeeds.
        if (!connection_) return std::nullopt;
        {
            LoopLock lock(connection_->loop());
            close_locked();
        }
        connection_.reset();
        return std::nullopt;
    }

private:
    // alive turns false once the stream leaves the good states. context is the callbacks' data; it
    // lives on the heap, so its address does not change when the Record is moved into records_.
    struct Record {
        pa_stream* stream = nullptr;
        bool alive = true;
        std::unique_ptr<std::pair<PulseCaptureStream*, std::uint32_t>> context;
    };

    // With the loop locked: no record is made from here on (an answer to a query still under
    // way may arrive before the connection closes) and every record is let go.
    void close_locked() {
        // Set first, so answers that arrive after this point record nothing.
        closing_ = true;
        pa_context_set_subscribe_callback(connection_->context(), nullptr, nullptr);
        // queries still under way would answer into a connection that is about to go
        for (pa_operation* op : queries_) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        queries_.clear();
        while (!records_.empty()) forget(records_.begin()->first);
    }

    // With the loop locked.
    MaybeError start_locked() {
        pa_context* ctx = connection_->context();
        // streams that start playing from now on join the capture
        pa_context_set_subscribe_callback(ctx, &PulseCaptureStream::on_event, this);
        // The subscription's answer only wakes the waiting thread; its success flag is ignored.
        auto signal = [](pa_context*, int, void* loop) {
            PulseConnection::signal(static_cast<pa_threaded_mainloop*>(loop));
        };
        if (!connection_->wait_for(
                pa_context_subscribe(ctx, PA_SUBSCRIPTION_MASK_SINK_INPUT, signal, connection_->loop())))
            return failure_text();
        // on_info runs once for each sink input, then once more with end set, and that last call
        // wakes this wait.
        if (!connection_->wait_for(pa_context_get_sink_input_info_list(ctx, &PulseCaptureStream::on_info, this)))
            return failure_text();
        // every stream found so far is recording (or was refused) before the start is confirmed
        bool ready = connection_->wait_until([this] {
            // on_state signals at every change, which wakes this check. A refused record leaves
            // CREATING and no longer holds up the start.
            for (const auto& [index, r] : records_)
                if (r.alive && pa_stream_get_state(r.stream) == PA_STREAM_CREATING) return false;
            return true;
        });
        if (!ready) return failure_text();
        return std::nullopt;
    }

    std::string failure_text() const {
        // The context is still ready, so the server did not answer in time; otherwise the
        // context's own error is given.
        return pa_context_get_state(connection_->context()) == PA_CONTEXT_READY ? std::string(k_no_answer)
                                                                                : connection_->context_error();
    }

    void deliver(std::span<const float> mix) {
        // With no receiver set, the mix is dropped.
        if (receiver_) receiver_->receive(mix);
    }

    static void on_event(pa_context* ctx, pa_subscription_event_type_t type, std::uint32_t index, void* data) {
        auto* self = static_cast<PulseCaptureStream*>(data);
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
        // An index with no record makes forget do nothing.
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            self->forget(index);
            return;
        }
        auto it = self->records_.find(index);
        // A change to a stream whose record is alive is skipped. A new stream, or one whose record
        // has ended, is looked up again.
        if (it != self->records_.end() && it->second.alive) return;
        // kept, so that ending the capture cancels it; finished ones are let go here
        std::erase_if(self->queries_, [](pa_operation* op) {
            if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) return false;
            pa_operation_unref(op);
            return true;
        });
        // If the query cannot be started, nothing is kept, and the stream stays unrecorded until
        // another event.
        if (pa_operation* op = pa_context_get_sink_input_info(ctx, index, &PulseCaptureStream::on_info, self))
            self->queries_.push_back(op);
    }

    static void on_info(pa_context*, const pa_sink_input_info* i, int end, void* data) {
        auto* self = static_cast<PulseCaptureStream*>(data);
        if (self->closing_) return;  // the connection may already be going
        // The end of a list, or an answer with no info, only wakes whoever waits in start_locked.
        if (end || !i) {
            PulseConnection::signal(self->connection_->loop());
            return;
        }
        // own_process of 0 means this process, so getpid() is passed to judge which sink inputs
        // are the program's own.
        self->consider(read_sink_input(i, self->options_.own_process ? self->options_.own_process : getpid()));
    }

    void consider(const SinkInput& input) {
        if (closing_) return;
        if (input.own && config_.exclude_own_process) return;
        if (filter_.app && input.id != *filter_.app) return;
        auto it = records_.find(input.index);
        if (it != records_.end()) {
            if (it->second.alive) return;
            forget(input.index);  // its record ended (the stream moved): record it again
        }
        record(input.index);
    }

    void record(std::uint32_t index) {
        // The server converts the stream to this format, and on_read keeps only channel 0 of it.
        pa_sample_spec format{PA_SAMPLE_FLOAT32LE, config_.rate, std::uint8_t(config_.channels)};
        pa_stream* s = pa_stream_new(connection_->context(), "captura", &format, nullptr);
        if (!s) return;
        // The record is bound to this sink input; if that fails, the new stream is let go.
        if (pa_stream_set_monitor_stream(s, index) < 0) {
            pa_stream_unref(s);
            return;
        }
        Record r;
        r.stream = s;
        // records_[index] = std::move(r) moves the pointer but not the pair, so the address handed
        // to the callbacks stays valid.
        r.context = std::make_unique<std::pair<PulseCaptureStream*, std::uint32_t>>(this, index);
        pa_stream_set_read_callback(s, &PulseCaptureStream::on_read, r.context.get());
        pa_stream_set_state_callback(s, &PulseCaptureStream::on_state, r.context.get());
        pa_buffer_attr attr;
        std::memset(&attr, 0xff, sizeof attr);  // every field: the server's choice
        // DONT_MOVE makes the record end rather than follow when its source would move. on_state
        // then marks it dead, and the next event for that sink input records it again.
        auto flags = pa_stream_flags_t(PA_STREAM_DONT_MOVE);
        if (options_.fragment_bytes) {
            attr.fragsize = options_.fragment_bytes;
            flags = pa_stream_flags_t(flags | PA_STREAM_ADJUST_LATENCY);
        }
        // no device: a record bound to a stream takes the monitor of the sink that stream plays on
        if (pa_stream_connect_record(s, nullptr, &attr, flags) < 0) {
            // The callbacks are cleared before unref, because this Record is never stored.
            pa_stream_set_read_callback(s, nullptr, nullptr);
            pa_stream_set_state_callback(s, nullptr, nullptr);
            pa_stream_unref(s);
            return;
        }
        // The stream joins the mix only once its record is connected.
        mixer_.add(index);
        records_[index] = std::move(r);
    }

    void forget(std::uint32_t index) {
        auto it = records_.find(index);
        if (it == records_.end()) return;
        pa_stream* s = it->second.stream;
        // The callbacks are cleared first, so disconnecting raises no on_state for a record that
        // is being erased.
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_set_state_callback(s, nullptr, nullptr);
        // A stream that has already failed or terminated is not disconnected again.
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(s))) pa_stream_disconnect(s);
        pa_stream_unref(s);
        records_.erase(it);
        // remove may mix at once, sending on what the other streams were holding back for this
        // one.
        mixer_.remove(index);
    }

    static void on_state(pa_stream* s, void* data) {
        auto [self, index] = *static_cast<std::pair<PulseCaptureStream*, std::uint32_t>*>(data);
        if (pa_stream_get_state(s) == PA_STREAM_READY && self->options_.on_record) {
            if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(s))
                self->options_.on_record(attr->maxlength, attr->fragsize);
        }
        // A dead record stays in records_ with alive false, so consider knows to record that sink
        // input again; only the mixer forgets it now.
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) {
            auto it = self->records_.find(index);
            if (it != self->records_.end()) it->second.alive = false;
            self->mixer_.remove(index);
        }
        // Every state change wakes start_locked's wait.
        PulseConnection::signal(self->connection_->loop());
    }

    static void on_read(pa_stream* s, std::size_t, void* data) {
        auto [self, index] = *static_cast<std::pair<PulseCaptureStream*, std::uint32_t>*>(data);
        const std::size_t channels = self->config_.channels;
        for (;;) {
            const void* bytes = nullptr;
            std::size_t n = 0;
            // A failed peek, or no data left, ends the drain; each pass takes one fragment.
            if (pa_stream_peek(s, &bytes, &n) < 0 || n == 0) return;
            // For example, n = 4096 bytes with 2 channels gives 4096 / 8 = 512 frames, and samples
            // 0, 2, 4, … are copied.
            std::size_t frames = n / (sizeof(float) * channels);
            self->channel_.resize(frames);
            if (bytes) {
                const auto* samples = static_cast<const float*>(bytes);
                for (std::size_t f = 0; f < frames; ++f) self->channel_[f] = samples[f * channels];
            } else {
                std::fill(self->channel_.begin(), self->channel_.end(), 0.0f);  // a hole in the record
            }
            // The peeked pointer is valid only until the drop, so the copy comes first.
            pa_stream_drop(s);
            // Mixer::receive copies the samples into its queue, so channel_ can be reused on the
            // next pass.
            self->mixer_.receive(index, self->channel_);
        }
    }

    PulseOptions options_;
    ContentFilter filter_;
    StreamConfig config_;
    std::shared_ptr<AudioReceiver> receiver_;
    std::unique_ptr<PulseConnection> connection_;
    // Keyed by sink-input index, the same key the mixer's queues use.
    std::map<std::uint32_t, Record> records_;
    Mixer mixer_;
    std::vector<float> channel_;
    bool closing_ = false;
    std::vector<pa_operation*> queries_;  // sink-input queries started by events; loop locked
};

}  // namespace

// Nothing connects here; the server is contacted only when start is called.
std::unique_ptr<CaptureStream> create_pulse_capture_stream(const PulseOptions& options, ContentFilter filter,
                                                           StreamConfig config) {
    return std::make_unique<PulseCaptureStream>(options, std::move(filter), config);
}

}  // namespace audio_app
