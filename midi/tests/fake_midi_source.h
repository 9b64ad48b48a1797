#pragma once
// A MIDI backend in memory: the test sets the port list, refuses opens, and plays messages
// into open ports as the backend's thread would.

#include <midi/midi_source.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace midi {

class FakeMidiSource : public MidiSource {
public:
    struct State {
        std::mutex m;
        std::vector<std::string> ports;
        std::set<std::string> refuse;
        std::map<std::string, OnMessage> open;
        std::vector<std::uint8_t> on_open;  // a message each port sends the moment it opens
    };

    explicit FakeMidiSource(std::shared_ptr<State> e) : e_(std::move(e)) {}

    std::vector<std::string> list() override {
        std::lock_guard l(e_->m);
        return e_->ports;
    }

    std::unique_ptr<OpenPort> open(const std::string& name, OnMessage on_message) override {
        std::vector<std::uint8_t> greeting;
        {
            std::lock_guard l(e_->m);
            if (e_->refuse.count(name)) return nullptr;
            e_->open[name] = on_message;
            greeting = e_->on_open;
        }
        if (!greeting.empty()) on_message(greeting.data(), greeting.size());
        return std::make_unique<Port>(e_, name);
    }

    static void play(State& e, const std::string& port, std::vector<std::uint8_t> bytes) {
        OnMessage cb;
        {
            std::lock_guard l(e.m);
            auto it = e.open.find(port);
            if (it == e.open.end()) return;
            cb = it->second;
        }
        cb(bytes.data(), bytes.size());
    }

private:
    struct Port : OpenPort {
        Port(std::shared_ptr<State> e, std::string name) : e(std::move(e)), name(std::move(name)) {}
        ~Port() override {
            std::lock_guard l(e->m);
            e->open.erase(name);
        }
        std::shared_ptr<State> e;
        std::string name;
    };
    std::shared_ptr<State> e_;
};

}  // namespace midi
