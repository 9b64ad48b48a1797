#pragma once
// The stage commands the pages call: info_palco, estado_remoto, estado_remoto_gravar.

#include "comandos/tabela_comandos.h"

namespace palco {

// Registers the commands for a program whose stage server is not running: they answer the
// inactive forms, an empty StageInfo and null for the remote state.
void registrar_comandos_palco(shell::TabelaComandos& tabela);

// The StageInfo of a server that is not running.
shell::Json info_palco_inativo();

}  // namespace palco
