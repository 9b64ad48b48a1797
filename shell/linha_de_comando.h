#pragma once
// The options that only inform (--version, --help): answered before anything starts, so they
// work on a machine with no display and no sound server.

#include <optional>
#include <ostream>
#include <string_view>

namespace shell {

// Prints the version or the usage for those options and answers the exit code; answers nothing
// when the program should go on starting.
std::optional<int> responder_opcoes_informativas(int argc, const char* const* argv, std::ostream& saida);

// Whether the option was given (exactly as written).
bool tem_opcao(int argc, const char* const* argv, std::string_view opcao);

}  // namespace shell
