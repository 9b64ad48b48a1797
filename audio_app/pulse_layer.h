#pragma once
// The capture layer on the sound server's client API (PulseAudio, or PipeWire through its
// PulseAudio server). An application is the set of playing streams (sink inputs) that share
// an identifier (pulse_sink_input.h). The layer lists them over a short-lived connection; each
// capture is a stream of its own (pulse_capture_stream.h); both sit on one connection core
// (pulse_connection.h).

#include <audio_app/capture.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>

namespace audio_app {

struct PulseOptions {
    // fragsize of each record stream, in bytes; 0 leaves the server's default (and no latency
    // adjustment)
    unsigned fragment_bytes = 256 * 8;
    // a stream that falls this many samples behind the others stops holding the mix
    std::size_t mix_margin = 1024;
    // every wait on the server is bounded by this
    std::chrono::milliseconds timeout = std::chrono::milliseconds(4000);
    // streams of this process and its descendants are the program's own
    pid_t own_process = 0;  // 0: this process
    // told the buffer attributes the server granted each record stream (maxlength, fragsize in
    // bytes), on the layer's thread
    std::function<void(unsigned, unsigned)> on_record;
};

std::shared_ptr<CaptureLayer> create_pulse_layer(PulseOptions options = {});

}  // namespace audio_app
