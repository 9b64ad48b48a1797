#pragma once
// The projection window: the visuals alone, borderless, at most one, created on demand.

#include <nucleo/reply.h>
#include <nucleo/window_shell.h>

namespace shell {

inline constexpr const char* k_label_projecao = "projecao";

nucleo::WindowOptions opcoes_projecao();

nucleo::Reply abrir_projecao(nucleo::WindowShell& janelas);
nucleo::Reply projecao_tela_cheia(nucleo::WindowShell& janelas, bool cheia);
nucleo::Reply alternar_tela_cheia(nucleo::WindowShell& janelas, const std::string& janela_que_chamou);

}  // namespace shell
