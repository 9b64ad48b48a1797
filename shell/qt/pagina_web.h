#pragma once
// A page of the program: grants camera and microphone to the program's own pages only,
// honours the page's own full-screen requests, and hands links that open in a new window
// to the system's opener.

#include "comandos/janela_shell.h"

#include <QWebEnginePage>

namespace shell {

class PaginaWeb : public QWebEnginePage {
    Q_OBJECT
public:
    PaginaWeb(QWebEngineProfile* perfil, JanelaShell& janelas, QObject* pai = nullptr);

protected:
    QWebEnginePage* createWindow(WebWindowType tipo) override;

private:
    void pedido_de_permissao(const QUrl& origem, Feature recurso);
    JanelaShell& janelas_;
};

// True for the schemes a link may hand to the system: http, https, mailto, tel.
bool link_externo(const QUrl& url);

}  // namespace shell
