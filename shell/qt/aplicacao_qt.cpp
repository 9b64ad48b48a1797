/*
 * Appends the GPU-blocklist switch to the user's engine flags unless it is already there, and
 * turns the sandbox off under root.
 */
#include <shell/qt/aplicacao_qt.h>

#include <unistd.h>
#include <cstdlib>
#include <string>

namespace shell {

void preparar_ambiente_do_motor() {
    std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--ignore-gpu-blocklist") == std::string::npos) {
        if (!flags.empty()) flags += ' ';
        flags += "--ignore-gpu-blocklist";
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    }
    // The overwrite argument 0 keeps a sandbox setting the user already exported.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

}  // namespace shell
