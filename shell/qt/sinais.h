#pragma once
// SIGINT and SIGTERM end the event loop the same way closing the last window does, so the
// web profile shuts down cleanly and writes its storage (saved scenes) to disk.

namespace shell {

// Call after the QApplication exists.
void encerrar_com_sinais();

}  // namespace shell
