#pragma once
// SIGINT and SIGTERM end the event loop the same way closing the last window does, so the
// web profile shuts down cleanly and writes its storage (saved scenes) to disk.

#include <functional>

namespace shell {

// Call after the application exists. `antes` runs on the GUI thread just before the loop is
// asked to end (windows then close without asking their pages).
void encerrar_com_sinais(std::function<void()> antes);

}  // namespace shell
