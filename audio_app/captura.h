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
struct AplicacaoSom {
    std::string id;
    std::string nome;
    bool operator==(const AplicacaoSom&) const = default;
};

// What may be captured right now. The program's own streams are never part of it.
struct ConteudoCompartilhavel {
    bool tem_saida = false;  // at least one output device whose sound can be captured
    std::vector<AplicacaoSom> aplicacoes;
};

// Which sound a stream takes: one application by identifier, or (empty) everything that plays
// except the program itself.
struct FiltroConteudo {
    std::optional<std::string> aplicacao;
};

struct ConfiguracaoFluxo {
    unsigned taxa = 48000;
    unsigned canais = 2;
    bool exclui_processo_atual = true;
};

// Receives the captured sound as it arrives, on the layer's delivery thread: the first channel,
// 32-bit float samples at the configured rate, every stream of the filter mixed into one signal.
class ReceptorAudio {
public:
    virtual ~ReceptorAudio() = default;
    virtual void receber(std::span<const float> amostras) = 0;
};

using Erro = std::optional<std::string>;  // empty on success, else the error's text

class FluxoCaptura {
public:
    virtual ~FluxoCaptura() = default;
    virtual Erro registrar_saida(std::shared_ptr<ReceptorAudio> receptor) = 0;
    // Both wait (bounded) for the sound service to confirm.
    virtual Erro iniciar() = 0;
    virtual Erro parar() = 0;
    // The stream can no longer deliver (the sound service went away): the capture is over.
    virtual bool falhou() { return false; }
};

class CamadaCaptura {
public:
    virtual ~CamadaCaptura() = default;
    virtual std::variant<ConteudoCompartilhavel, std::string> conteudo() = 0;
    virtual std::variant<std::unique_ptr<FluxoCaptura>, std::string> criar_fluxo(const FiltroConteudo& filtro,
                                                                                 const ConfiguracaoFluxo& config) = 0;
};

}  // namespace audio_app
