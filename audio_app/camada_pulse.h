#pragma once
// The capture layer on the sound server's client API (PulseAudio, or PipeWire through its
// PulseAudio server). An application is the set of playing streams (sink inputs) that share
// an identifier: the stream's application.id, else its application.process.binary. Each stream
// of a capture is recorded on its own (a monitor record bound to that sink input) and the
// records are mixed; streams that appear while the capture runs are added.

#include <audio_app/captura.h>

#include <sys/types.h>
#include <chrono>
#include <functional>
#include <memory>

namespace audio_app {

struct OpcoesPulse {
    // fragsize of each record stream, in bytes; 0 leaves the server's default (and no latency
    // adjustment)
    unsigned fragmento_bytes = 256 * 8;
    // a stream that falls this many samples behind the others stops holding the mix
    std::size_t margem_mistura = 1024;
    // every wait on the server is bounded by this
    std::chrono::milliseconds limite = std::chrono::milliseconds(4000);
    // streams of this process and its descendants are the program's own
    pid_t processo_proprio = 0;  // 0: this process
    // told the buffer attributes the server granted each record stream (maxlength, fragsize in
    // bytes), on the layer's thread
    std::function<void(unsigned, unsigned)> ao_gravar;
};

std::shared_ptr<CamadaCaptura> criar_camada_pulse(OpcoesPulse opcoes = {});

// true when pid is `raiz` or one of its descendants (walks the parent chain in /proc)
bool descende_de(pid_t pid, pid_t raiz);

}  // namespace audio_app
