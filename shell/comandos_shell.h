#pragma once

#include <nucleo/command_table.h>

namespace shell {

// The shell's own commands: projection window, full screen and Downloads.
void registrar_comandos_shell(nucleo::CommandTable& tabela);

}  // namespace shell
