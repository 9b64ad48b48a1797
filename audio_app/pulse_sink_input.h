#pragma once
// A playing stream (sink input) as the capture sees it: the application it belongs to and
// whether it is the program's own. An application's identifier is the stream's
// application.id, else its application.process.binary. Private to audio_app/.

#include <pulse/pulseaudio.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace audio_app {

struct SinkInput {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string id;
    std::string name;
    bool own = false;  // played by `own_process` or one of its descendants, on this machine
};

SinkInput read_sink_input(const pa_sink_input_info* info, pid_t own_process);

}  // namespace audio_app
