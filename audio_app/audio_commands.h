#pragma once
// The capture slot and the five audio commands: audio_apps, audio_capturar, audio_parar,
// audio_atual, audio_niveis.

#include <audio_app/capture.h>
#include <audio_app/guarded.h>
#include <audio_app/levels.h>
#include <audio_app/som_recente.h>
#include <nucleo/command_table.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace audio_app {

inline constexpr const char* k_packaged_id = "com.mirafolk.prismotron";

// The running capture. Discarding it raises its stop flag; its thread then ends the stream.
class AudioCapture {
public:
    // terminou: set by the capture thread when it ends; before this capture was told to stop,
    // that means its stream failed
    AudioCapture(std::string app_id, std::shared_ptr<std::atomic<bool>> parar, std::shared_ptr<SharedLevels> niveis,
                 std::shared_ptr<std::atomic<bool>> terminou, std::shared_ptr<SomRecente> som = nullptr);
    AudioCapture(AudioCapture&&) noexcept = default;
    AudioCapture& operator=(AudioCapture&& outra) noexcept;
    ~AudioCapture();

    const std::string& app_id() const { return app_id_; }
    const std::shared_ptr<SharedLevels>& levels() const { return levels_; }
    // Its latest sound, for takes (none for a capture made without it).
    const std::shared_ptr<SomRecente>& som() const { return som_; }
    // The capture thread ended on its own: the stream failed and nothing comes any more.
    bool ended() const { return terminou_ && terminou_->load(); }

private:
    void descartar();
    std::string app_id_;
    std::shared_ptr<std::atomic<bool>> parar_;
    std::shared_ptr<SharedLevels> levels_;
    std::shared_ptr<std::atomic<bool>> terminou_;
    std::shared_ptr<SomRecente> som_;
};

// The capture slot: at most one running capture.
class CaptureSlot {
public:
    explicit CaptureSlot(std::shared_ptr<CaptureLayer> camada = nullptr);  // default: the sound server
    ~CaptureSlot();
    CaptureSlot(const CaptureSlot&) = delete;
    CaptureSlot& operator=(const CaptureSlot&) = delete;

    CaptureLayer& camada() { return *camada_; }
    std::shared_ptr<CaptureLayer> camada_compartilhada() { return camada_; }
    Guarded<std::optional<AudioCapture>>& slot() { return slot_; }

    // Keeps the capture thread so that it is waited for when the slot goes away.
    void guardar_thread(std::thread thread, std::shared_ptr<std::atomic<bool>> terminou);

    // How long audio_capturar waits for a capture to start.
    std::chrono::milliseconds espera_inicio = std::chrono::seconds(5);

private:
    struct Threads {
        std::mutex mutex;
        std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> lista;
        ~Threads();
    };
    std::shared_ptr<CaptureLayer> camada_;
    Threads threads_;  // destroyed after the slot: joins stopped threads
    Guarded<std::optional<AudioCapture>> slot_;
};

// The program's own identifiers besides the packaged one: the name of its executable.
std::string identificador_proprio();

// The listing rules over the layer's applications: identifier and name present, not the
// program's own identifiers, "com.apple." only from the media allow list; sorted by lower-cased
// name (stable) and without repeats of the previous entry's identifier.
std::vector<SoundApp> filter_apps(const std::vector<SoundApp>& apps, const std::string& proprio);

void register_audio_commands(nucleo::CommandTable& tabela, CaptureSlot& vaga);

}  // namespace audio_app
