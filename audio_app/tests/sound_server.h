#pragma once
// Test support around a real sound server: a private PulseAudio daemon, tone files made with
// sox, and players (paplay) started under chosen application names and identifiers.

#include <sys/types.h>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace audio_app::teste {

// A private daemon in its own runtime folder; with_sink adds the null sink "teste" at 48 kHz.
class ServidorSom {
public:
    explicit ServidorSom(bool com_saida = true);
    ~ServidorSom();
    ServidorSom(const ServidorSom&) = delete;
    ServidorSom& operator=(const ServidorSom&) = delete;
    const std::string& endereco() const { return endereco_; }  // a PULSE_SERVER value

private:
    std::string pasta_;
    std::string endereco_;
    pid_t pid_ = -1;
};

// Runs the command and returns its standard output; throws when it cannot run or fails.
std::string rodar(const std::string& comando);

// A wav file (48 kHz, stereo, 32-bit float) in a temporary folder kept for the whole run.
// sox_efeito: the sox effect chain, e.g. "synth 30 sine 100".
std::string arquivo_de_som(const std::string& nome, const std::string& sox_efeito);

// One paplay process. Detached players are not descendants of the test process (so they count
// as other applications); a child player is one (so its stream is the program's own).
class Tocador {
public:
    Tocador(const std::string& arquivo, const std::string& nome, const std::string& id, bool filho = false,
            const std::string& saida = "");
    ~Tocador();
    Tocador(const Tocador&) = delete;
    Tocador& operator=(const Tocador&) = delete;
    void encerrar();  // stops the player and waits until its process is gone
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool filho_ = false;
    unsigned long long inicio_ = 0;  // when a detached player began, to know its pid is still it
};

// Record streams this process has on the server right now (a capture records one per stream).
int gravacoes_no_servidor();

// Polls until pronto() or the limit; returns pronto()'s last value.
bool esperar_ate(const std::function<bool()>& pronto, std::chrono::milliseconds limite = std::chrono::seconds(5));

}  // namespace audio_app::teste
