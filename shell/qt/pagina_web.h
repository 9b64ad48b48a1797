#pragma once
// A page of the program: grants camera and microphone to the program's own pages only,
// honours the page's own full-screen requests, and sends new windows the page opens
// (window.open) to the system's opener instead. When the window leaves full screen by other
// means (the window manager, a system shortcut), the page's document leaves it too.

#include "comandos/janela_shell.h"

#include <QWebEnginePage>

namespace shell {

class PaginaWeb : public QWebEnginePage {
    Q_OBJECT
public:
    PaginaWeb(QWebEngineProfile* perfil, JanelaShell& janelas, QObject* pai = nullptr);

protected:
    QWebEnginePage* createWindow(WebWindowType tipo) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void pedido_de_permissao(const QUrl& origem, Feature recurso);
    JanelaShell& janelas_;
    bool documento_em_tela_cheia_ = false;
};

}  // namespace shell
