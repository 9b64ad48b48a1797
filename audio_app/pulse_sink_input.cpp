/*
 * Reads one sink input's property list into the SinkInput used by the layer and the capture: its
 * index, an application id that falls back to the process binary, its name, and whether
 * own_process or one of its descendants played it on this host.
 */
#include <audio_app/process_ancestry.h>
#include <audio_app/pulse_sink_input.h>

#include <unistd.h>

#include <cstdlib>

namespace audio_app {

namespace {

std::string property(const pa_proplist* p, const char* key) {
    // A missing property list or a missing key reads as an empty string.
    const char* v = p ? pa_proplist_gets(p, key) : nullptr;
    return v ? v : "";
}

std::string host_name() {
    char name[256] = {};
    // Only size − 1 bytes are passed and the buffer starts zeroed, so a truncated name still ends
    // in a terminator.
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

}  // namespace

SinkInput read_sink_input(const pa_sink_input_info* i, pid_t own_process) {
    SinkInput input;
    input.index = i->index;
    input.id = property(i->proplist, PA_PROP_APPLICATION_ID);
    if (input.id.empty()) input.id = property(i->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    input.name = property(i->proplist, PA_PROP_APPLICATION_NAME);
    // a process id names one of our processes only when the stream comes from this machine
    std::string host = property(i->proplist, PA_PROP_APPLICATION_PROCESS_HOST);
    std::string pid = property(i->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // An empty host counts as local; a different host makes the pid meaningless here.
    if (!pid.empty() && (host.empty() || host == host_name())) {
        char* end = nullptr;
        // Only a whole positive decimal counts: "1234" is checked, while "12ab", "0" and "-5"
        // leave own false.
        long value = std::strtol(pid.c_str(), &end, 10);
        if (end && *end == '\0' && value > 0) input.own = descends_from(pid_t(value), own_process);
    }
    return input;
}

}  // namespace audio_app
