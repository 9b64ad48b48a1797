#pragma once
// What the web engine needs before the QApplication exists.

#include <string>
#include <vector>

namespace shell {

// argv with the engine switches the program relies on: WebGL must not be blocklisted on
// software or older GL drivers, since every picture of the show is WebGL.
std::vector<std::string> argumentos_do_motor(int argc, char** argv);

// Engine environment: Chromium's sandbox cannot run as root, so it is turned off there.
void preparar_ambiente_do_motor();

}  // namespace shell
