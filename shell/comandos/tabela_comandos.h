#pragma once
// The native command table: pages call a command by name with one JSON object of named
// arguments. Arguments are checked against each command's declaration before it runs.

#include "comandos/resposta.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class JanelaShell;

enum class TipoArgumento { texto, booleano, objeto, natural };  // natural: an integer >= 0

struct Argumento {
    std::string nome;
    TipoArgumento tipo;
};

// Who is calling: the label of the window whose page made the call, and the window shell.
struct Chamada {
    std::string janela;
    JanelaShell* shell = nullptr;
};

using Executor = std::function<Resposta(const Json& args, const Chamada& chamada)>;

struct Comando {
    std::vector<Argumento> argumentos{};
    bool assincrono = false;  // runs on the worker pool instead of the main thread
    Executor executar;
};

class TabelaComandos {
public:
    void registrar(std::string nome, Comando comando);

    // nullptr for an unknown name (matched exactly, case-sensitive).
    const Comando* procurar(std::string_view nome) const;

    // Looks the command up, checks the arguments and runs it on the calling thread.
    Resposta despachar(std::string_view nome, const Json& args, const Chamada& chamada) const;

    // The command layer's own refusal, or none when the call may run.
    static std::optional<std::string> validar(std::string_view nome, const Comando* comando, const Json& args);

private:
    std::map<std::string, Comando, std::less<>> comandos_;
};

}  // namespace shell
