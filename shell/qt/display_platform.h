#pragma once
// Which display platform the windows use, decided before the application exists and said at
// start-up.

#include <optional>
#include <string>

namespace shell {

struct DisplayChoice {
    std::optional<std::string> error;  // no display the windows can use, and what to do
    std::string log_line;              // the choice, when there was one to make
};

// On a Wayland session with XWayland the windows are X11 clients: a Wayland client cannot place
// a window on a chosen output or keep it there, and the projection must land on the projector's
// screen. Without XWayland they are native Wayland clients, with the compose input context in
// place of Wayland's text input, which crashes the engine in a session with no seat (a kiosk, a
// projector-only box). A QT_QPA_PLATFORM or QT_IM_MODULE set by the user is kept.
DisplayChoice choose_display_platform();

}  // namespace shell
