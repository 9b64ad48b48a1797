// Latency from a click written into the sound server to audio_niveis showing it.
//
// A detached player process (this same program, so not one of the probe's own streams) keeps
// a low-latency playback stream fed with silence and writes a click now and then, sending the
// moment each click's write returned down a pipe. The probe captures that player through the
// real audio commands, polls audio_niveis every half millisecond and takes the time from the
// latest click to the rising edge of `volume`. In the same run: the peer, a plain record of the
// sink's monitor that sees the raw click (the sound server's delivery alone), and our capture
// with the sound server's default record attributes.

#include <audio_app/audio_commands.h>
#include <audio_app/pulse_layer.h>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

std::int64_t agora_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count();
}

// The player: silence in 5 ms blocks, a 10 ms burst of full-scale noise every `periodo_ms`.
[[noreturn]] void tocar(int saida, int periodo_ms) {
    signal(SIGPIPE, SIG_IGN);
    pa_sample_spec formato{PA_SAMPLE_FLOAT32LE, 48000, 1};
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);
    attr.tlength = 480 * sizeof(float);  // 10 ms in the server
    int erro = 0;
    pa_simple* s =
        pa_simple_new(nullptr, "Sonda", PA_STREAM_PLAYBACK, nullptr, "cliques", &formato, nullptr, &attr, &erro);
    if (!s) {
        std::fprintf(stderr, "player: %s\n", pa_strerror(erro));
        _exit(1);
    }
    std::vector<float> silencio(240, 0.0f), clique(480);
    std::mt19937 gerador(1);
    std::uniform_real_distribution<float> ruido(-1.0f, 1.0f);
    for (float& v : clique) v = ruido(gerador);
    const int blocos_entre = periodo_ms / 5;
    for (int bloco = 1;; ++bloco) {
        bool e_clique = bloco % blocos_entre == 0;
        const auto& dados = e_clique ? clique : silencio;
        if (pa_simple_write(s, dados.data(), dados.size() * sizeof(float), &erro) < 0) _exit(1);
        if (e_clique) {
            std::int64_t t = agora_ns();
            if (write(saida, &t, sizeof t) != sizeof t) _exit(0);  // the probe is gone
        }
    }
}

// Starts the player detached from this process, as a fresh exec of this program (libpulse
// does not work in a forked child of a process that used it); returns its pid and the read end
// of its pipe.
std::pair<pid_t, int> iniciar_tocador(int periodo_ms) {
    int canal[2];
    if (pipe(canal) != 0) std::exit(1);
    int pid_canal[2];
    if (pipe(pid_canal) != 0) std::exit(1);
    std::string fd = std::to_string(canal[1]), periodo = std::to_string(periodo_ms);
    const char* argv[] = {"/proc/self/exe", "--tocar", fd.c_str(), periodo.c_str(), nullptr};
    pid_t meio = fork();
    if (meio == 0) {
        setsid();
        pid_t neto = fork();
        if (neto == 0) {
            close(canal[0]);
            close(pid_canal[0]);
            close(pid_canal[1]);
            execv(argv[0], const_cast<char**>(argv));
            _exit(127);
        }
        (void)!write(pid_canal[1], &neto, sizeof neto);
        _exit(0);
    }
    close(canal[1]);
    close(pid_canal[1]);
    pid_t tocador = -1;
    (void)!read(pid_canal[0], &tocador, sizeof tocador);
    close(pid_canal[0]);
    waitpid(meio, nullptr, 0);
    fcntl(canal[0], F_SETFL, O_NONBLOCK);
    return {tocador, canal[0]};
}

// Each detection against the latest click whose write had returned by then. Clicks are read
// from the pipe after the fact, so a player descheduled between its write and its report
// cannot make a detection look like the previous click's.
std::vector<double> parear(int canal, std::vector<std::int64_t> cliques, const std::vector<std::int64_t>& vistos) {
    std::int64_t t;
    while (read(canal, &t, sizeof t) == sizeof t) cliques.push_back(t);
    std::vector<double> ms;
    for (std::int64_t d : vistos) {
        auto it = std::upper_bound(cliques.begin(), cliques.end(), d);
        if (it != cliques.begin()) ms.push_back(double(d - *(it - 1)) / 1e6);
    }
    return ms;
}

struct Result {
    std::vector<double> ms;
    unsigned maxlength = 0, fragsize = 0;
    std::string erro;
};

Result medir(unsigned fragmento_bytes, int periodo_ms, int cliques) {
    Result r;
    std::atomic<unsigned> maxlength{0}, fragsize{0};
    audio_app::PulseOptions opcoes;
    opcoes.fragment_bytes = fragmento_bytes;
    opcoes.on_record = [&](unsigned m, unsigned f) {
        maxlength = m;
        fragsize = f;
    };
    audio_app::CaptureSlot vaga(audio_app::create_pulse_layer(opcoes));
    nucleo::CommandTable tabela;
    audio_app::register_audio_commands(tabela, vaga);

    auto [tocador, canal] = iniciar_tocador(periodo_ms);
    const std::string id = audio_app::identificador_proprio();  // the player is this program too
    bool capturando = false;
    for (int i = 0; i < 100 && !capturando; ++i) {
        capturando = tabela.dispatch("audio_capturar", {{"bundle", id}}, {}).ok();
        if (!capturando) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!capturando) r.erro = "the player never showed up";

    // let the sink settle on the new latency before counting
    auto inicio = Relogio::now() + std::chrono::milliseconds(std::max(1500, 2 * periodo_ms));
    std::vector<std::int64_t> registrados, vistos;
    bool alto = true;
    const auto limite = Relogio::now() + std::chrono::milliseconds(periodo_ms * (cliques + 10) + 5000);
    while (capturando && int(vistos.size()) < cliques && Relogio::now() < limite) {
        std::int64_t t;
        while (read(canal, &t, sizeof t) == sizeof t) registrados.push_back(t);
        auto niveis = tabela.dispatch("audio_niveis", nucleo::Json::object(), {}).value();
        std::int64_t visto = agora_ns();
        double volume = niveis.is_object() ? niveis["volume"].get<double>() : 0.0;
        if (alto && volume < 0.02) alto = false;
        if (!alto && volume > 0.05) {
            alto = true;
            if (Relogio::now() > inicio) vistos.push_back(visto);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    r.ms = parear(canal, std::move(registrados), vistos);
    tabela.dispatch("audio_parar", nucleo::Json::object(), {});
    close(canal);
    kill(tocador, SIGTERM);
    r.maxlength = maxlength;
    r.fragsize = fragsize;
    if (r.erro.empty() && int(r.ms.size()) < cliques) r.erro = "only " + std::to_string(r.ms.size()) + " clicks seen";
    return r;
}

// The peer: a plain record of the sink's monitor with the same fragment size, no analysis;
// a click counts as seen when the block holding its first loud sample has been read. This is
// what the sound server's own delivery costs, the floor under any analysis.
Result medir_bruto(unsigned fragmento_bytes, int periodo_ms, int cliques) {
    Result r;
    auto [tocador, canal] = iniciar_tocador(periodo_ms);
    pa_sample_spec formato{PA_SAMPLE_FLOAT32LE, 48000, 2};
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);
    attr.fragsize = fragmento_bytes;
    int erro = 0;
    pa_simple* s = pa_simple_new(nullptr, "sonda bruta", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "cliques", &formato,
                                 nullptr, &attr, &erro);
    if (!s) {
        r.erro = pa_strerror(erro);
    } else {
        r.maxlength = attr.maxlength;
        r.fragsize = fragmento_bytes;
        std::vector<float> bloco(fragmento_bytes / sizeof(float));
        auto inicio = Relogio::now() + std::chrono::milliseconds(std::max(1500, 2 * periodo_ms));
        const auto limite = Relogio::now() + std::chrono::milliseconds(periodo_ms * (cliques + 10) + 5000);
        std::vector<std::int64_t> registrados, vistos;
        int quietos = 0;
        while (int(vistos.size()) < cliques && Relogio::now() < limite) {
            if (pa_simple_read(s, bloco.data(), bloco.size() * sizeof(float), &erro) < 0) {
                r.erro = pa_strerror(erro);
                break;
            }
            std::int64_t visto = agora_ns();
            float pico = 0;
            for (std::size_t i = 0; i < bloco.size(); i += 2) pico = std::max(pico, std::abs(bloco[i]));
            std::int64_t t;
            while (read(canal, &t, sizeof t) == sizeof t) registrados.push_back(t);
            if (pico > 0.3f && quietos >= 20 && Relogio::now() > inicio) vistos.push_back(visto);
            quietos = pico < 0.01f ? quietos + 1 : 0;
        }
        pa_simple_free(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r.ms = parear(canal, std::move(registrados), vistos);
    }
    close(canal);
    kill(tocador, SIGTERM);
    if (r.erro.empty() && int(r.ms.size()) < cliques) r.erro = "only " + std::to_string(r.ms.size()) + " clicks seen";
    return r;
}

void relatar(const char* nome, const Result& r) {
    std::vector<double> v = r.ms;
    std::sort(v.begin(), v.end());
    auto attr = [](unsigned b) { return b == unsigned(-1) ? std::string("server default") : std::to_string(b) + " B"; };
    if (v.empty()) {
        std::printf("%-34s no measurement: %s\n", nome, r.erro.c_str());
        return;
    }
    std::printf(
        "%-34s clicks %3zu  median %7.1f ms  worst %7.1f ms  (record maxlength %s, fragsize %s = %.1f ms)%s%s\n", nome,
        v.size(), v[v.size() / 2], v.back(), attr(r.maxlength).c_str(), attr(r.fragsize).c_str(),
        r.fragsize / 8.0 / 48.0, r.erro.empty() ? "" : "  note: ", r.erro.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--tocar") == 0) tocar(std::atoi(argv[2]), std::atoi(argv[3]));
    int cliques = argc > 1 ? std::atoi(argv[1]) : 50;
    audio_app::PulseOptions nossa;
    relatar("ours: capture + analysis + poll", medir(nossa.fragment_bytes, 250, cliques));
    relatar("peer: plain monitor record", medir_bruto(nossa.fragment_bytes, 250, cliques));
    relatar("ours, server default attributes", medir(0, 250, cliques));
    return 0;
}
