#pragma once

#include <nucleo/window_shell.h>

namespace shell {

inline constexpr const char* k_label_mesa = "main";
inline constexpr const char* k_titulo_mesa = "PRISMOTRON";

// The desk window, declared up front so the shell creates it before setup runs.
inline nucleo::WindowOptions opcoes_mesa() {
    return nucleo::WindowOptions{
        .label = k_label_mesa,
        .page = "app.html",
        .title = k_titulo_mesa,
        .width = 1440,
        .height = 900,
        .min_width = 1024,
        .min_height = 640,
    };
}

}  // namespace shell
