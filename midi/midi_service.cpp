/*
 * Keeps MIDI input ports open and turns their messages into batched window events. A scan lists
 * the backend's ports, leaves out echo ports, closes ports that are no longer listed and opens new
 * ones, each under a fresh numeric id; when anything changed, it hands Core the list in opening
 * order and an id-to-name map. Backend threads call Core::receive, which queues messages of
 * announced ports and holds back those of ports not yet announced; both deques are bounded. Core
 * lives under one mutex and is shared with each posted GUI task, and the scheduled flag keeps at
 * most one drain posted. The destructor stops the scan thread, closes every port, then marks Core
 * inactive so a drain still pending does nothing.
 */
#include <midi/midi_service.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <exception>
#include <iostream>
#include <optional>
#include <regex>

namespace midi {

bool is_echo_port(const std::string& name) {
    // \b makes a whole word of it, case aside: "Midi Through Port-0 14:0" matches, "passthrough"
    // does not.
    static const std::regex echo(R"(\bthrough\b)", std::regex::icase);
    return std::regex_search(name, echo);
}

std::string display_name(const std::string& name) {
    // "nanoKONTROL2 MIDI 1 20:0" becomes "nanoKONTROL2 MIDI 1"; a name without that trailing
    // suffix comes back unchanged.
    static const std::regex alsa_suffix(R"( \d+:\d+$)");
    return std::regex_replace(name, alsa_suffix, "");
}

struct MidiService::Core : std::enable_shared_from_this<Core> {
    struct Message {
        std::uint32_t port;
        std::uint8_t size;
        std::array<std::uint8_t, 3> data;  // channel messages; system-exclusive is not asked for
    };

    mutable std::mutex m;
    EmitEvent emit_event;
    OnGuiThread on_gui;
    bool active = true;
    bool scheduled = false;  // a delivery is waiting on the GUI thread
    bool inputs_changed = false;
    std::vector<Input> inputs;
    std::map<std::uint32_t, std::string> announced;  // port number -> Input::id
    std::deque<Message> queue;
    std::deque<Message> waiting;  // from ports opened but not announced yet
    std::size_t dropped = 0;

    static void push_bounded(std::deque<Message>& d, const Message& msg, std::size_t limit, std::size_t& dropped) {
        // the oldest goes: a burst still ends on its last values
        if (d.size() >= limit) {
            d.pop_front();
            ++dropped;
        }
        d.push_back(msg);
    }

    // With the lock held: whether the caller must post a delivery.
    bool reserve_delivery() {
        if (scheduled || !on_gui || !active) return false;
        return scheduled = true;
    }

    void post() {
        on_gui([self = shared_from_this()] { self->drain(); });
    }

    void receive(std::uint32_t port, const std::uint8_t* data, std::size_t size) {
        if (size == 0) return;
        // Bytes past the third are cut off, so size is between 1 and 3 and fits the uint8_t.
        Message msg{port, static_cast<std::uint8_t>(std::min<std::size_t>(size, 3)), {}};
        std::copy_n(data, msg.size, msg.data.begin());
        bool deliver = false;
        {
            std::lock_guard lock(m);
            if (!active) return;
            // A port can send from inside open(), before scan has announced it; such messages wait
            // in the second deque.
            if (announced.count(port)) {
                push_bounded(queue, msg, k_max_queue, dropped);
                deliver = reserve_delivery();
            } else {
                push_bounded(waiting, msg, k_max_waiting, dropped);
            }
        }
        // on_gui is called after the lock is released, so the caller's code never runs while m is
        // held.
        if (deliver) post();
    }

    void announce(std::vector<Input> list, std::map<std::uint32_t, std::string> ids) {
        bool deliver = false;
        {
            std::lock_guard lock(m);
            inputs = std::move(list);
            announced = std::move(ids);
            inputs_changed = true;
            // messages of ports that went away are dropped; those of new ports follow the list
            std::erase_if(queue, [&](const Message& x) { return !announced.count(x.port); });
            // Held-back messages go behind those already queued, after the list is flagged, so
            // drain emits the list before them.
            for (const Message& x : waiting)
                if (announced.count(x.port)) push_bounded(queue, x, k_max_queue, dropped);
            waiting.clear();
            deliver = reserve_delivery();
        }
        if (deliver) post();
    }

    // On the GUI thread: the list first when it changed, then every waiting message. The next
    // delivery is posted only at the end, behind the events this one handed the window shell,
    // which keeps just the latest waiting event of each name: two batches must never wait at once.
    void drain() {
        std::optional<std::vector<Input>> list;
        // State is copied under the lock and emitted outside it, so receive keeps queuing while
        // the window handles events.
        std::deque<Message> batch;
        std::map<std::uint32_t, std::string> ids;
        {
            std::lock_guard lock(m);
            if (!active) {
                scheduled = false;
                return;
            }
            if (inputs_changed) list = inputs;
            inputs_changed = false;
            batch.swap(queue);
            // Every queued message belongs to an announced port, because receive and announce both
            // enforce this under m, so ids[x.port] always finds a name.
            if (!batch.empty()) ids = announced;
        }
        if (list) {
            nlohmann::json j = nlohmann::json::array();
            for (const Input& e : *list) j.push_back({{"id", e.id}, {"nome", e.name}});
            emit_event("midi:entradas", j.dump());
        }
        if (!batch.empty()) {
            nlohmann::json j = nlohmann::json::array();
            for (const Message& x : batch)
                j.push_back(
                    {{"porta", ids[x.port]}, {"dados", std::vector<int>(x.data.begin(), x.data.begin() + x.size)}});
            emit_event("midi:mensagens", j.dump());
        }
        bool again;
        {
            std::lock_guard lock(m);
            scheduled = false;
            // A delivery is posted again only when messages or a new list arrived while this one
            // was emitting.
            again = (!queue.empty() || inputs_changed) && reserve_delivery();
        }
        if (again) post();
    }
};

MidiService::MidiService(std::unique_ptr<MidiSource> source, std::chrono::milliseconds period)
    : source_(std::move(source)), period_(period), core_(std::make_shared<Core>()) {}

MidiService::~MidiService() {
    {
        std::lock_guard lock(stop_mutex_);
        // Setting stop_ under stop_mutex_ lets the thread's wait predicate see it; the notify cuts
        // the period short.
        stop_ = true;
    }
    stop_cv_.notify_all();
    // Joining comes first because the scan thread uses open_.
    if (thread_.joinable()) thread_.join();
    // Closing the ports ends the callbacks that hold a raw Core pointer; Core itself may live on
    // in a posted task.
    open_.clear();  // no message arrives after this
    std::lock_guard lock(core_->m);
    core_->active = false;
}

void MidiService::start(EmitEvent emit_event, OnGuiThread on_gui, bool scan_by_itself) {
    {
        std::lock_guard lock(core_->m);
        core_->emit_event = std::move(emit_event);
        core_->on_gui = std::move(on_gui);
    }
    // Without a scan thread the caller runs scan() itself.
    if (!scan_by_itself) return;
    thread_ = std::thread([this] {
        std::unique_lock lock(stop_mutex_);
        // The first scan runs before any wait, and the lock is dropped during it so the destructor
        // can set stop_.
        while (!stop_) {
            lock.unlock();
            scan();
            lock.lock();
            stop_cv_.wait_for(lock, period_, [this] { return stop_; });
        }
    });
}

void MidiService::scan() {
    std::vector<std::string> names;
    try {
        // When listing fails, the ports already open stay as they are until the next scan.
        names = source_->list();
    } catch (const std::exception& e) {
        std::cerr << "[midi] falha ao listar as entradas: " << e.what() << std::endl;
        return;
    }
    std::erase_if(names, is_echo_port);

    bool changed = false;
    for (auto it = open_.begin(); it != open_.end();) {
        if (std::find(names.begin(), names.end(), it->first) != names.end()) {
            ++it;
            continue;
        }
        std::cerr << "[midi] entrada desconectada: " << display_name(it->first) << std::endl;
        std::erase(order_, it->first);
        // Erasing destroys the OpenPort, which closes the port.
        it = open_.erase(it);
        changed = true;
    }
    for (const std::string& name : names) {
        if (open_.count(name)) continue;
        // Ids are never reused, so a port reopened under the same name does not match the old id,
        // and announce drops queued messages of that old id.
        const std::uint32_t id = next_id_++;
        Core* n = core_.get();  // outlives every port: ports close before it goes
        std::unique_ptr<OpenPort> port;
        try {
            port = source_->open(name, [n, id](const std::uint8_t* d, std::size_t t) { n->receive(id, d, t); });
        } catch (const std::exception&) {
            // An exception counts as a refusal, same as nullptr.
            port.reset();
        }
        if (!port) continue;  // tried again at the next scan
        std::cerr << "[midi] entrada conectada: " << display_name(name) << std::endl;
        open_.emplace(name, OpenInput{id, std::move(port)});
        order_.push_back(name);
        changed = true;
    }
    // An unchanged set of ports emits nothing.
    if (!changed) return;

    std::vector<Input> list;
    std::map<std::uint32_t, std::string> ids;
    for (const std::string& name : order_) {
        list.push_back({name, display_name(name)});
        ids[open_.at(name).id] = name;
    }
    core_->announce(std::move(list), std::move(ids));
}

std::vector<Input> MidiService::inputs() const {
    std::lock_guard lock(core_->m);
    return core_->inputs;
}

std::size_t MidiService::dropped() const {
    std::lock_guard lock(core_->m);
    return core_->dropped;
}

}  // namespace midi
