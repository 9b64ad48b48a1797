#include "qt/aplicacao_qt.h"

#include <cstdlib>
#include <unistd.h>

namespace shell {

std::vector<std::string> argumentos_do_motor(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    args.emplace_back("--ignore-gpu-blocklist");
    return args;
}

void preparar_ambiente_do_motor() {
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

}  // namespace shell
