#include <shell/projecao.h>

namespace shell {

using nucleo::MaybeError;
using nucleo::Reply;
using nucleo::Result;
using nucleo::WindowOptions;
using nucleo::WindowShell;

WindowOptions opcoes_projecao() {
    return WindowOptions{
        .label = k_label_projecao,
        .page = "stage.html",
        .title = "PRISMOTRON — projeção",
        .width = 1280,
        .height = 720,
        .frameless = true,
    };
}

Reply abrir_projecao(WindowShell& janelas) {
    if (!janelas.exists(k_label_projecao)) {
        MaybeError erro = janelas.create(opcoes_projecao());
        if (!erro) return Reply::success();
        // A second press may race the first to creation; the first window stands, so the
        // second press just focuses it.
        if (!janelas.exists(k_label_projecao)) return Reply::failure(*erro);
    }
    (void)janelas.focus(k_label_projecao);  // a refused focus is not an error
    return Reply::success();
}

Reply projecao_tela_cheia(WindowShell& janelas, bool cheia) {
    if (!janelas.exists(k_label_projecao)) return Reply::failure("a janela de projeção não está aberta");
    if (MaybeError erro = janelas.set_fullscreen(k_label_projecao, cheia)) return Reply::failure(*erro);
    return Reply::success();
}

Reply alternar_tela_cheia(WindowShell& janelas, const std::string& janela_que_chamou) {
    Result<bool> atual = janelas.is_fullscreen(janela_que_chamou);
    if (!atual.ok()) return Reply::failure(atual.error_text());
    if (MaybeError erro = janelas.set_fullscreen(janela_que_chamou, !atual.value())) return Reply::failure(*erro);
    return Reply::success();
}

}  // namespace shell
