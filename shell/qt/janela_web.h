#pragma once
// One top-level window showing one page of the program, with its own bridge object.

#include "comandos/janela_shell.h"
#include "comandos/tabela_comandos.h"

#include <QWebEngineView>

namespace shell {

class PonteWeb;

class JanelaWeb : public QWebEngineView {
    Q_OBJECT
public:
    JanelaWeb(const OpcoesJanela& opcoes, QWebEngineProfile* perfil, const TabelaComandos& tabela,
              JanelaShell& janelas);
    PonteWeb* ponte() const { return ponte_; }

protected:
    // Closing by the user asks the page first (its "beforeunload", e.g. while a take is
    // recording); the window closes when the page agrees, or at once when the page is gone.
    void closeEvent(QCloseEvent* evento) override;

private:
    PonteWeb* ponte_;
    bool pagina_concordou_ = false;
};

}  // namespace shell
