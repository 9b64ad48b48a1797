#pragma once
// The program's MIDI input: rescans the system's ports about once a second, keeps every
// controller open, and hands the pages the connected inputs ("midi:entradas") and their
// messages in batches ("midi:mensagens"). The window's engine has no Web MIDI; this is what
// stands in for it.
//
// Messages wait in one bounded queue; at most one delivery is pending on the GUI thread at a
// time, and it takes the whole queue, so a burst never piles up events behind a busy window.

#include <shell/midi/fonte_midi.h>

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

struct Entrada {
    std::string id;    // the port's full name at the backend
    std::string nome;  // the name shown to the operator
    bool operator==(const Entrada&) const = default;
};

// The loopback port of the system echoes other programs' output: not a controller.
bool porta_de_eco(const std::string& nome);
// ALSA names end in " client:port"; the operator reads the name without it.
std::string nome_para_exibir(const std::string& nome);

class ServicoMidi {
public:
    using Emitir = std::function<void(const std::string& evento, const std::string& json)>;
    // Runs a task later on the thread that owns the windows.
    using NaGui = std::function<void(std::function<void()>)>;

    static constexpr std::size_t k_max_fila = 4096;   // messages waiting for the GUI thread
    static constexpr std::size_t k_max_espera = 256;  // messages of a port not yet announced

    explicit ServicoMidi(std::unique_ptr<FonteMidi> fonte, std::chrono::milliseconds periodo = std::chrono::seconds(1));
    ~ServicoMidi();
    ServicoMidi(const ServicoMidi&) = delete;
    ServicoMidi& operator=(const ServicoMidi&) = delete;

    // Starts delivering, and rescanning on a thread of its own (the first scan at once) unless
    // the caller scans by itself.
    void iniciar(Emitir emitir, NaGui na_gui, bool varrer_sozinho = true);
    // One scan: opens new ports, closes gone ones, announces a changed list. Only on the scan
    // thread once iniciar has run; tests call it directly.
    void varrer();
    // The connected inputs, in the order they were opened.
    std::vector<Entrada> entradas() const;
    // Messages dropped because the queue was full, since the start.
    std::size_t descartadas() const;

private:
    struct Nucleo;
    struct Aberta {
        std::uint32_t id;
        std::unique_ptr<PortaAberta> porta;
    };

    std::unique_ptr<FonteMidi> fonte_;
    std::chrono::milliseconds periodo_;
    std::shared_ptr<Nucleo> nucleo_;
    std::map<std::string, Aberta> abertas_;  // scan thread only
    std::vector<std::string> ordem_;         // names in opening order; scan thread only
    std::uint32_t proximo_id_ = 1;

    std::mutex mutex_parar_;
    std::condition_variable cv_parar_;
    bool parar_ = false;
    std::thread thread_;
};

}  // namespace midi
