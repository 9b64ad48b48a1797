/*
 * Keeps native commands by name in an ordered map and runs them. dispatch looks the name up, has
 * validate check the arguments against the command's declared list, then runs the handler on the
 * calling thread and turns any thrown std::exception into a failure reply. A name must be added
 * before it can be dispatched.
 */
#include <nucleo/command_table.h>

#include <stdexcept>

namespace nucleo {

namespace {

bool has_type(const Json& value, ArgumentType type) {
    switch (type) {
        case ArgumentType::text: return value.is_string();
        case ArgumentType::boolean: return value.is_boolean();
        case ArgumentType::object: return value.is_object();
        // nlohmann::json stores non-negative integers as unsigned, so negative integers and floats
        // such as 1.0 are refused.
        case ArgumentType::natural: return value.is_number_unsigned();
    }
    return false;
}

// the type as the refusal names it
const char* type_name(ArgumentType type) {
    switch (type) {
        case ArgumentType::text: return "texto";
        case ArgumentType::boolean: return "booleano";
        case ArgumentType::object: return "objeto JSON";
        case ArgumentType::natural: return "número natural";
    }
    return "?";
}

}  // namespace

void CommandTable::add(std::string name, Command command) {
    // The handler is checked at registration, so dispatch never calls an empty std::function.
    if (!command.run) throw std::invalid_argument("comando sem executor: " + name);
    // Adding a name twice replaces the earlier command.
    commands_.insert_or_assign(std::move(name), std::move(command));
}

const Command* CommandTable::find(std::string_view name) const {
    // The transparent std::less<> comparator lets the map be searched with a string_view without
    // building a std::string.
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::optional<std::string> CommandTable::validate(std::string_view name, const Command* command, const Json& args) {
    if (!command) return "comando desconhecido: " + std::string(name);
    // A null args value stands for a call with no arguments and is accepted here; arrays, strings
    // and numbers are refused.
    if (!args.is_null() && !args.is_object())
        return "argumentos inválidos para " + std::string(name) + ": esperado um objeto JSON";
    for (const auto& arg : command->arguments) {
        // Declared arguments are checked in order and the first failure is returned; with null
        // args, the first declared argument is reported missing. Members that are not declared are
        // neither checked nor refused.
        if (!args.is_object() || !args.contains(arg.name))
            return "argumento ausente em " + std::string(name) + ": " + arg.name;
        if (!has_type(args.at(arg.name), arg.type))
            return "argumento inválido em " + std::string(name) + ": " + arg.name + " deve ser " + type_name(arg.type);
    }
    return std::nullopt;
}

Reply CommandTable::dispatch(std::string_view name, const Json& args, const Call& call) const {
    const Command* command = find(name);
    if (auto refusal = validate(name, command, args)) return Reply::failure(*refusal);
    try {
        // Null args become an empty object, so a handler always receives an object.
        return command->run(args.is_null() ? Json::object() : args, call);
    } catch (const std::exception& e) {
        // a command's failure is an answer, never the end of the process
        return Reply::failure(e.what());
    }
}

}  // namespace nucleo
