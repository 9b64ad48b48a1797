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

private:
    PonteWeb* ponte_;
};

}  // namespace shell
