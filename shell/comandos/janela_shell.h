#pragma once
// The window shell as the commands see it: windows by label, focus, full screen, events to
// every page, the Downloads folder and the system's link opener. One implementation sits on
// Qt WebEngine (shell/qt/); a macOS layer would be another.
//
// Every method may be called from any thread; implementations run window work on the
// thread that owns the windows and wait for it.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace shell {

// An error text, or success.
using Falhou = std::optional<std::string>;

template <class T>
class Resultado {
public:
    Resultado(T valor) : dado_(std::move(valor)) {}
    static Resultado erro(std::string texto) { return Resultado(Erro{std::move(texto)}); }
    bool ok() const { return std::holds_alternative<T>(dado_); }
    const T& valor() const { return std::get<T>(dado_); }
    const std::string& texto_erro() const { return std::get<Erro>(dado_).texto; }

private:
    struct Erro {
        std::string texto;
    };
    explicit Resultado(Erro e) : dado_(std::move(e)) {}
    std::variant<T, Erro> dado_;
};

struct OpcoesJanela {
    std::string label{};
    std::string pagina{};  // a page of the embedded site, e.g. "stage.html"
    std::string titulo{};
    int largura = 800;
    int altura = 600;
    int largura_minima = 0;
    int altura_minima = 0;
    bool sem_moldura = false;
};

class JanelaShell {
public:
    virtual ~JanelaShell() = default;

    virtual bool existe(const std::string& label) = 0;
    // Refused with an error text when the label is taken or the window cannot be made.
    virtual Falhou criar(const OpcoesJanela& opcoes) = 0;
    virtual Falhou focar(const std::string& label) = 0;
    virtual Falhou definir_titulo(const std::string& label, const std::string& titulo) = 0;
    virtual Resultado<bool> tela_cheia(const std::string& label) = 0;
    virtual Falhou definir_tela_cheia(const std::string& label, bool cheia) = 0;
    // Delivers an event to every open page; json_payload is JSON text. An event carries the
    // latest state: one not yet delivered may be replaced by a newer one of the same name.
    virtual void emitir(const std::string& evento, const std::string& json_payload) = 0;
    virtual Resultado<std::filesystem::path> pasta_downloads() = 0;
    virtual Falhou abrir_link(const std::string& url) = 0;
};

}  // namespace shell
