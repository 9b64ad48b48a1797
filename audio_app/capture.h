#pragma once
// The capture layer: what the program asks of the system's sound service. One implementation
// per platform (pulse_layer.h on Linux); the commands and the analyzer see only this.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace audio_app {

// An application that plays sound: all the playing streams that share one identifier.
struct SoundApp {
    std::string id;
    std::string nome;
    bool operator==(const SoundApp&) const = default;
};

// What may be captured right now. The program's own streams are never part of it.
struct ShareableContent {
    bool has_output = false;  // at least one output device whose sound can be captured
    std::vector<SoundApp> apps;
};

// Which sound a stream takes: one application by identifier, or (empty) everything that plays
// except the program itself.
struct ContentFilter {
    std::optional<std::string> app;
};

struct StreamConfig {
    unsigned rate = 48000;
    unsigned channels = 2;
    bool exclude_own_process = true;
};

// Receives the captured sound as it arrives, on the layer's delivery thread: the first channel,
// 32-bit float samples at the configured rate, every stream of the filter mixed into one signal.
class AudioReceiver {
public:
    virtual ~AudioReceiver() = default;
    virtual void receive(std::span<const float> amostras) = 0;
};

using MaybeError = std::optional<std::string>;  // empty on success, else the error's text

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual MaybeError set_receiver(std::shared_ptr<AudioReceiver> receptor) = 0;
    // Both wait (bounded) for the sound service to confirm.
    virtual MaybeError start() = 0;
    virtual MaybeError stop() = 0;
    // The stream can no longer deliver (the sound service went away): the capture is over.
    virtual bool failed() { return false; }
};

class CaptureLayer {
public:
    virtual ~CaptureLayer() = default;
    virtual std::variant<ShareableContent, std::string> content() = 0;
    virtual std::variant<std::unique_ptr<CaptureStream>, std::string> create_stream(const ContentFilter& filtro,
                                                                                    const StreamConfig& config) = 0;
};

}  // namespace audio_app
