#include "projecao.h"

namespace shell {

OpcoesJanela opcoes_projecao() {
    return OpcoesJanela{
        .label = k_label_projecao,
        .pagina = "stage.html",
        .titulo = "PRISMOTRON — projeção",
        .largura = 1280,
        .altura = 720,
        .sem_moldura = true,
    };
}

Resposta abrir_projecao(JanelaShell& janelas) {
    if (!janelas.existe(k_label_projecao)) {
        Falhou erro = janelas.criar(opcoes_projecao());
        if (!erro) return Resposta::sucesso();
        // A second press may race the first to creation; the first window stands, so the
        // second press just focuses it.
        if (!janelas.existe(k_label_projecao)) return Resposta::falha(*erro);
    }
    (void)janelas.focar(k_label_projecao);  // a refused focus is not an error
    return Resposta::sucesso();
}

Resposta projecao_tela_cheia(JanelaShell& janelas, bool cheia) {
    if (!janelas.existe(k_label_projecao)) return Resposta::falha("a janela de projeção não está aberta");
    if (Falhou erro = janelas.definir_tela_cheia(k_label_projecao, cheia)) return Resposta::falha(*erro);
    return Resposta::sucesso();
}

Resposta alternar_tela_cheia(JanelaShell& janelas, const std::string& janela_que_chamou) {
    Resultado<bool> atual = janelas.tela_cheia(janela_que_chamou);
    if (!atual.ok()) return Resposta::falha(atual.texto_erro());
    if (Falhou erro = janelas.definir_tela_cheia(janela_que_chamou, !atual.valor())) return Resposta::falha(*erro);
    return Resposta::sucesso();
}

}  // namespace shell
