#pragma once
// The projection window: the visuals alone, borderless, at most one, created on demand.

#include "comandos/janela_shell.h"
#include "comandos/resposta.h"

namespace shell {

inline constexpr const char* k_label_projecao = "projecao";

OpcoesJanela opcoes_projecao();

Resposta abrir_projecao(JanelaShell& janelas);
Resposta projecao_tela_cheia(JanelaShell& janelas, bool cheia);
Resposta alternar_tela_cheia(JanelaShell& janelas, const std::string& janela_que_chamou);

}  // namespace shell
