#pragma once
// The stage commands the pages call: info_palco, estado_remoto, estado_remoto_gravar.

#include <nucleo/command_table.h>

namespace palco {

class StageHandle;

// Registers the commands; palco is the running stage server, or nullptr when it did not
// start (info_palco then answers the inactive form and the remote state answers null).
// The handle must outlive the table's use. The routine lines of the desk's reads and
// publications (dozens a minute during a show) are printed only when verbose.
void registrar_comandos_palco(nucleo::CommandTable& tabela, StageHandle* palco = nullptr, bool verboso = false);

// The StageInfo of a server that is not running.
nucleo::Json info_palco_inativo();

// The StageInfo of a running server: phone address for the current LAN address, key, port,
// true and the address's QR code.
nucleo::Json info_palco(const StageHandle& palco);

}  // namespace palco
