#include <midi/rtmidi_source.h>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <mutex>

namespace midi {

namespace {

constexpr char k_client_name[] = "PRISMOTRON";

// RtMidi reports through this instead of printing or throwing: a port that vanished between
// listing and opening is an ordinary event here.
void quiet_errors(RtMidiError::Type, const std::string&, void*) {}

// libjack prints a paragraph for every failed connection attempt; looking for a server once a
// second on a machine without one must stay quiet.
void silence_jack() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
    });
}

bool jack_running() {
    jack_status_t status{};
    jack_client_t* c = jack_client_open("prismotron-sonda", JackNoStartServer, &status);
    if (!c) return false;
    jack_client_close(c);
    return true;
}

std::unique_ptr<RtMidiIn> new_client(int api) {
    auto in = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api), k_client_name);
    in->setErrorCallback(&quiet_errors);
    return in;
}

class RtMidiPort : public OpenPort {
public:
    RtMidiPort(std::unique_ptr<RtMidiIn> in, std::unique_ptr<OnMessage> on_message)
        : in_(std::move(in)), on_message_(std::move(on_message)) {}
    ~RtMidiPort() override {
        in_->cancelCallback();
        in_->closePort();
    }

    static void trampoline(double, std::vector<unsigned char>* msg, void* data) {
        if (msg && !msg->empty()) (*static_cast<OnMessage*>(data))(msg->data(), msg->size());
    }

private:
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<OnMessage> on_message_;
};

}  // namespace

RtMidiSource::RtMidiSource() { silence_jack(); }

RtMidiSource::~RtMidiSource() {
    scanner_.reset();
    if (watcher_) jack_client_close(watcher_);
}

void RtMidiSource::watch_jack() {
    jack_status_t status{};
    watcher_ = jack_client_open("prismotron-vigia", JackNoStartServer, &status);
    if (!watcher_) return;
    // called on libjack's own thread when the server quits or drops this client
    jack_on_shutdown(
        watcher_, [](void* gone) { static_cast<std::atomic<bool>*>(gone)->store(true); }, &jack_gone_);
    if (jack_activate(watcher_) != 0) {
        jack_client_close(watcher_);
        watcher_ = nullptr;
    }
}

// The JACK server is gone: its clients are dead, and a new server needs new ones.
void RtMidiSource::forget_api() {
    scanner_.reset();
    api_.reset();
    if (watcher_) jack_client_close(watcher_);
    watcher_ = nullptr;
    jack_gone_ = false;
}

bool RtMidiSource::choose_api() {
    if (jack_gone_) {
        // this scan lists nothing, so every port of the old server is closed before a new
        // server's ports of the same names are opened at the next one
        forget_api();
        return false;
    }
    if (scanner_) return true;
    std::vector<int> candidates;
    if (::access("/dev/snd/seq", R_OK | W_OK) == 0) candidates.push_back(RtMidi::LINUX_ALSA);
    if (jack_running()) candidates.push_back(RtMidi::UNIX_JACK);
    for (int api : candidates) {
        try {
            scanner_ = new_client(api);
            api_ = api;
            if (api == RtMidi::UNIX_JACK) watch_jack();
            return true;
        } catch (const RtMidiError&) {
            scanner_.reset();
        }
    }
    return false;
}

std::vector<std::string> RtMidiSource::list() {
    std::vector<std::string> names;
    if (!choose_api()) return names;
    try {
        const unsigned n = scanner_->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            std::string name = scanner_->getPortName(i);
            if (!name.empty()) names.push_back(std::move(name));
        }
    } catch (const RtMidiError&) {
        names.clear();
    }
    return names;
}

std::unique_ptr<OpenPort> RtMidiSource::open(const std::string& name, OnMessage on_message) {
    if (!api_) return nullptr;
    try {
        auto in = new_client(*api_);
        const unsigned n = in->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            if (in->getPortName(i) != name) continue;
            auto target = std::make_unique<OnMessage>(std::move(on_message));
            in->ignoreTypes(/*sysex=*/true, /*clock=*/true, /*active sensing=*/true);
            in->setCallback(&RtMidiPort::trampoline, target.get());
            in->openPort(i, "entrada");
            if (!in->isPortOpen()) return nullptr;
            return std::make_unique<RtMidiPort>(std::move(in), std::move(target));
        }
    } catch (const RtMidiError&) {
    }
    return nullptr;
}

}  // namespace midi
