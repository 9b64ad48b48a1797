#pragma once

#include "comandos/janela_shell.h"

namespace shell {

inline constexpr const char* k_label_mesa = "main";
inline constexpr const char* k_titulo_mesa = "PRISMOTRON";

// The desk window, declared up front so the shell creates it before setup runs.
inline OpcoesJanela opcoes_mesa() {
    return OpcoesJanela{
        .label = k_label_mesa,
        .pagina = "app.html",
        .titulo = k_titulo_mesa,
        .largura = 1440,
        .altura = 900,
        .largura_minima = 1024,
        .altura_minima = 640,
    };
}

}  // namespace shell
