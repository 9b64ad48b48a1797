/*
 * Picks Qt's display platform from the environment before the application exists. A
 * QT_QPA_PLATFORM set by the user wins, and an X display means xcb. A Wayland-only session means
 * native Wayland, and only when Qt's Wayland plugin is installed.
 */
#include <shell/qt/display_platform.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>

namespace shell {

namespace {

// Unset and empty both count as not set.
bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

}  // namespace

DisplayChoice choose_display_platform() {
    if (set("QT_QPA_PLATFORM"))
        return {std::nullopt, std::string("[janela] plataforma pedida pelo ambiente: QT_QPA_PLATFORM=") +
                                  std::getenv("QT_QPA_PLATFORM")};
    const bool wayland = set("WAYLAND_DISPLAY");
    if (set("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // A plain X11 session gets xcb with no log line.
        if (!wayland) return {};
        return {std::nullopt,
                "[janela] sessão Wayland: janelas pelo X11 (XWayland), que põe a projeção na tela do projetor"};
    }
    if (!wayland)
        return {
            "nenhuma tela: nem DISPLAY nem WAYLAND_DISPLAY estão definidos (prismotron --sem-janela sobe só o "
            "servidor do palco)",
            {}};
    // Without this plugin the wayland platform cannot load, so its absence becomes an error naming
    // the package to install.
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
    if (!QFileInfo(plugin).isFile())
        return {
            "sessão Wayland sem XWayland, e falta o plugin Wayland do Qt (vem no pacote qt6-wayland; instale-o: "
            "sudo apt install qt6-wayland)",
            {}};
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::setenv("QT_IM_MODULE", "compose", 0);
    return {std::nullopt,
            "[janela] sessão Wayland sem XWayland: janelas nativas do Wayland (a projeção vai para a tela que o "
            "compositor escolher)"};
}

}  // namespace shell
