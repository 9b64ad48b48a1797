#pragma once
// One capture on the Pulse layer: each playing stream the filter takes is recorded on its own
// (a monitor record bound to that sink input) over a connection of the capture's own, and the
// records are mixed; streams that start playing while it runs join it. Private to audio_app/.

#include <audio_app/capture.h>
#include <audio_app/pulse_layer.h>

#include <memory>

namespace audio_app {

std::unique_ptr<CaptureStream> create_pulse_capture_stream(const PulseOptions& options, ContentFilter filter,
                                                           StreamConfig config);

}  // namespace audio_app
