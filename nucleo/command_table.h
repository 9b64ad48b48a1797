#pragma once
// The native command table: pages call a command by name with one JSON object of named
// arguments. Arguments are checked against each command's declaration before it runs.

#include <nucleo/reply.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nucleo {

class WindowShell;

enum class ArgumentType { text, boolean, object, natural };  // natural: an integer >= 0

struct Argument {
    std::string name;
    ArgumentType type;
};

// Who is calling: the label of the window whose page made the call, and the window shell.
struct Call {
    std::string window;
    WindowShell* shell = nullptr;
};

using Handler = std::function<Reply(const Json& args, const Call& call)>;

struct Command {
    std::vector<Argument> arguments{};
    bool async = false;  // runs on the worker pool instead of the main thread
    Handler run;
};

class CommandTable {
public:
    void add(std::string name, Command command);

    // nullptr for an unknown name (matched exactly, case-sensitive).
    const Command* find(std::string_view name) const;

    // Looks the command up, checks the arguments and runs it on the calling thread.
    Reply dispatch(std::string_view name, const Json& args, const Call& call) const;

    // The command layer's own refusal, or none when the call may run.
    static std::optional<std::string> validate(std::string_view name, const Command* command, const Json& args);

private:
    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace nucleo
