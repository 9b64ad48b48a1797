/*
 * Implements the capture layer on a PulseAudio client connection. content opens a connection of
 * its own on each call, lists the sinks and then the sink inputs with the loop locked, and turns
 * the inputs into a deduplicated list of applications that leaves out the program's own streams.
 * create_stream passes the options, filter and config on to the capture stream factory. The layer
 * keeps no connection between calls.
 */
#include <audio_app/pulse_capture_stream.h>
#include <audio_app/pulse_connection.h>
#include <audio_app/pulse_layer.h>
#include <audio_app/pulse_sink_input.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace audio_app {

namespace {

class PulseLayer final : public CaptureLayer {
public:
    explicit PulseLayer(PulseOptions options) : options_(std::move(options)) {
        // 0 stands for this process; resolving it once here means every listing compares against a
        // real pid.
        if (!options_.own_process) options_.own_process = getpid();
    }

    std::variant<ShareableContent, std::string> content() override {
        PulseConnection connection(options_.timeout);
        if (MaybeError error = connection.connect("prismotron")) return *error;
        // Filled by callbacks on the event thread while this thread waits. It lives on this frame,
        // which is why each wait must finish or be cancelled before the function returns.
        struct Collected {
            pa_threaded_mainloop* loop = nullptr;
            pid_t own = 0;
            int sinks = 0;
            std::vector<SinkInput> streams;
        } collected;
        collected.loop = connection.loop();
        collected.own = options_.own_process;
        LoopLock lock(connection.loop());
        pa_context* ctx = connection.context();
        // Only the sink count is kept, and it only decides has_output. Each listing callback
        // signals on its end marker, and that signal is what wait_for waits for.
        bool ok = connection.wait_for(pa_context_get_sink_info_list(
            ctx,
            [](pa_context*, const pa_sink_info* i, int end, void* data) {
                auto* c = static_cast<Collected*>(data);
                if (end || !i) PulseConnection::signal(c->loop);
                else ++c->sinks;
            },
            &collected));
        // The second listing runs only when the first finished in time.
        ok = ok && connection.wait_for(pa_context_get_sink_input_info_list(
                       ctx,
                       [](pa_context*, const pa_sink_input_info* i, int end, void* data) {
                           auto* c = static_cast<Collected*>(data);
                           if (end || !i) PulseConnection::signal(c->loop);
                           else c->streams.push_back(read_sink_input(i, c->own));
                       },
                       &collected));
        // A dropped connection also ends the waits, so the context state is checked first and
        // reported with the server's own error before any timeout message.
        if (pa_context_get_state(ctx) != PA_CONTEXT_READY) return connection.context_error();
        if (!ok) return std::string(k_no_answer);

        ShareableContent content;
        content.has_output = collected.sinks > 0;
        for (const auto& s : collected.streams) {
            // The program's own streams, and those of its descendants, are never offered as
            // applications.
            if (s.own) continue;
            bool known = false;
            // Streams that share an id become one entry, named after the first of them, in the
            // order the server listed them.
            for (const auto& a : content.apps) known = known || a.id == s.id;
            if (!known) content.apps.push_back({s.id, s.name});
        }
        return content;
    }

    std::variant<std::unique_ptr<CaptureStream>, std::string> create_stream(const ContentFilter& filter,
                                                                            const StreamConfig& config) override {
        return create_pulse_capture_stream(options_, filter, config);
    }

private:
    PulseOptions options_;
};

}  // namespace

std::shared_ptr<CaptureLayer> create_pulse_layer(PulseOptions options) {
    return std::make_shared<PulseLayer>(std::move(options));
}

}  // namespace audio_app
