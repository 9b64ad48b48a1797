#pragma once
// The program's MIDI input: rescans the system's ports about once a second, keeps every
// controller open, and hands the pages the connected inputs ("midi:entradas") and their
// messages in batches ("midi:mensagens"). The window's engine has no Web MIDI; this is what
// stands in for it.
//
// Messages wait in one bounded queue; at most one delivery is pending on the GUI thread at a
// time, and it takes the whole queue, so a burst never piles up events behind a busy window.

#include <midi/midi_source.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace midi {

struct Input {
    std::string id;    // the port's full name at the backend
    std::string name;  // the name shown to the operator
    bool operator==(const Input&) const = default;
};

// The loopback port of the system echoes other programs' output: not a controller.
bool is_echo_port(const std::string& name);
// ALSA names end in " client:port"; the operator reads the name without it.
std::string display_name(const std::string& name);

class MidiService {
public:
    using EmitEvent = std::function<void(const std::string& evento, const std::string& json)>;
    // Runs a task later on the thread that owns the windows.
    using OnGuiThread = std::function<void(std::function<void()>)>;

    static constexpr std::size_t k_max_queue = 4096;   // messages waiting for the GUI thread
    static constexpr std::size_t k_max_waiting = 256;  // messages of a port not yet announced

    explicit MidiService(std::unique_ptr<MidiSource> source,
                         std::chrono::milliseconds period = std::chrono::seconds(1));
    ~MidiService();
    MidiService(const MidiService&) = delete;
    MidiService& operator=(const MidiService&) = delete;

    // Starts delivering, and rescanning on a thread of its own (the first scan at once) unless
    // the caller scans by itself.
    void start(EmitEvent emit_event, OnGuiThread on_gui, bool scan_by_itself = true);
    // One scan: opens new ports, closes gone ones, announces a changed list. Only on the scan
    // thread once start has run; tests call it directly.
    void scan();
    // The connected inputs, in the order they were opened.
    std::vector<Input> inputs() const;
    // Messages dropped because the queue was full, since the start.
    std::size_t dropped() const;

private:
    struct Core;
    struct OpenInput {
        std::uint32_t id;
        std::unique_ptr<OpenPort> port;
    };

    std::unique_ptr<MidiSource> source_;
    std::chrono::milliseconds period_;
    std::shared_ptr<Core> core_;
    std::map<std::string, OpenInput> open_;  // scan thread only
    std::vector<std::string> order_;         // names in opening order; scan thread only
    std::uint32_t next_id_ = 1;

    std::mutex stop_mutex_;
    std::condition_variable stop_cv_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace midi
