#pragma once

#include "comandos/tabela_comandos.h"

namespace shell {

// The shell's own commands: projection window, full screen and Downloads.
void registrar_comandos_shell(TabelaComandos& tabela);

}  // namespace shell
