/*
 * Checks and runs named commands. registrar stores a Comando and procurar finds it by exact name.
 * validar checks the arguments against the command's declared list, and despachar chains these
 * steps, turning any exception into a failed Resposta.
 */
#include "comandos/tabela_comandos.h"

#include <stdexcept>

namespace shell {

namespace {

bool tem_tipo(const Json& valor, TipoArgumento tipo) {
    switch (tipo) {
        case TipoArgumento::texto: return valor.is_string();
        case TipoArgumento::booleano: return valor.is_boolean();
        case TipoArgumento::objeto: return valor.is_object();
        // Only unsigned numbers pass; nlohmann parses a non-negative integer literal as unsigned,
        // while negative numbers and floats are refused.
        case TipoArgumento::natural: return valor.is_number_unsigned();
    }
    return false;
}

const char* nome_do_tipo(TipoArgumento tipo) {
    switch (tipo) {
        case TipoArgumento::texto: return "texto";
        case TipoArgumento::booleano: return "booleano";
        case TipoArgumento::objeto: return "objeto JSON";
        case TipoArgumento::natural: return "número natural";
    }
    return "?";
}

}  // namespace

void TabelaComandos::registrar(std::string nome, Comando comando) {
    // A command without an executor is refused at registration; registering an existing name
    // replaces the old command.
    if (!comando.executar) throw std::invalid_argument("comando sem executor: " + nome);
    comandos_.insert_or_assign(std::move(nome), std::move(comando));
}

const Comando* TabelaComandos::procurar(std::string_view nome) const {
    auto it = comandos_.find(nome);
    return it == comandos_.end() ? nullptr : &it->second;
}

std::optional<std::string> TabelaComandos::validar(std::string_view nome, const Comando* comando, const Json& args) {
    if (!comando) return "comando desconhecido: " + std::string(nome);
    // Null counts as no arguments: it passes for a command that declares none and reports the
    // first declared argument as missing otherwise.
    if (!args.is_null() && !args.is_object())
        return "argumentos inválidos para " + std::string(nome) + ": esperado um objeto JSON";
    for (const auto& arg : comando->argumentos) {
        if (!args.is_object() || !args.contains(arg.nome))
            return "argumento ausente em " + std::string(nome) + ": " + arg.nome;
        if (!tem_tipo(args.at(arg.nome), arg.tipo))
            return "argumento inválido em " + std::string(nome) + ": " + arg.nome + " deve ser " +
                   nome_do_tipo(arg.tipo);
    }
    return std::nullopt;
}

Resposta TabelaComandos::despachar(std::string_view nome, const Json& args, const Chamada& chamada) const {
    const Comando* comando = procurar(nome);
    if (auto recusa = validar(nome, comando, args)) return Resposta::falha(*recusa);
    try {
        // Null becomes an empty object, so executors may always call contains or at on args.
        return comando->executar(args.is_null() ? Json::object() : args, chamada);
    } catch (const std::exception& e) {
        // a command's failure is an answer, never the end of the process
        return Resposta::falha(e.what());
    }
}

}  // namespace shell
