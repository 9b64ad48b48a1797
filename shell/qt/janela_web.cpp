#include "qt/janela_web.h"

#include "qt/esquema_assets.h"
#include "qt/pagina_web.h"
#include "qt/ponte_web.h"

#include <QCloseEvent>
#include <QWebChannel>

namespace shell {

JanelaWeb::JanelaWeb(const OpcoesJanela& opcoes, QWebEngineProfile* perfil, const TabelaComandos& tabela,
                     JanelaShell& janelas) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromStdString(opcoes.label));
    setWindowTitle(QString::fromStdString(opcoes.titulo));
    if (opcoes.sem_moldura) setWindowFlag(Qt::FramelessWindowHint);
    if (opcoes.largura_minima > 0) setMinimumSize(opcoes.largura_minima, opcoes.altura_minima);
    resize(opcoes.largura, opcoes.altura);

    auto* pagina = new PaginaWeb(perfil, janelas, this);
    ponte_ = new PonteWeb(tabela, janelas, opcoes.label, this);
    auto* canal = new QWebChannel(pagina);
    canal->registerObject(QStringLiteral("ponte"), ponte_);
    pagina->setWebChannel(canal);
    setPage(pagina);
    connect(pagina, &QWebEnginePage::windowCloseRequested, this, [this] {
        pagina_concordou_ = true;
        close();
    });
    connect(pagina, &QWebEnginePage::renderProcessTerminated, this, [this] { pagina_concordou_ = true; });
    load(url_da_pagina(opcoes.pagina));
}

void JanelaWeb::closeEvent(QCloseEvent* evento) {
    // Only the user's own close (the window system's event) asks; quitting the program does not.
    if (pagina_concordou_ || !evento->spontaneous() || !page()) {
        QWebEngineView::closeEvent(evento);
        return;
    }
    evento->ignore();
    page()->triggerAction(QWebEnginePage::RequestClose);
}

}  // namespace shell
