/*
 * Hosts one page in a Qt Quick window built from a QML component and registers the window's bridge
 * on the page's web channel. It also serves the page's requests for dialogs, tooltips, full screen
 * and new windows. Closing goes through the page: a close is refused and handed to the page's
 * pedirFechamento. Only after paginaConcordou or paginaSumiu does a close go through and free the
 * window, and closing the desk also quits the application.
 */
#include <shell/qt/janela_web.h>

#include <shell/links.h>
#include <shell/mesa.h>
#include <shell/projecao.h>
#include <shell/qt/esquema_assets.h>
#include <shell/qt/filtro_arquivos.h>
#include <shell/qt/ponte_web.h>
#include <shell/qt/qml_failure.h>

#include <QtWebEngineQuick/qquickwebengineprofile.h>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QToolTip>
#include <QWebChannel>

namespace shell {

JanelaWeb::JanelaWeb(const nucleo::WindowOptions& opcoes, QQmlComponent& componente, QQuickWebEngineProfile* perfil,
                     const nucleo::CommandTable& tabela, nucleo::WindowShell& janelas)
    : janelas_(janelas), ponte_(new PonteWeb(tabela, janelas, opcoes.label, this)) {
    // The label becomes the object name, which closeEvent compares with the desk's label.
    setObjectName(QString::fromStdString(opcoes.label));
    setTitle(QString::fromStdString(opcoes.title));
    setColor(Qt::black);
    if (opcoes.frameless) setFlag(Qt::FramelessWindowHint);
    if (opcoes.min_width > 0) setMinimumSize(QSize(opcoes.min_width, opcoes.min_height));
    resize(opcoes.width, opcoes.height);

    // The context is owned by this window and exposes janela and perfil to the QML.
    auto* contexto = new QQmlContext(componente.engine(), this);
    contexto->setContextProperty(QStringLiteral("janela"), this);
    contexto->setContextProperty(QStringLiteral("perfil"), perfil);
    // Creation happens in two steps, so the view is parented into this window's content item
    // before its creation completes.
    QObject* objeto = componente.beginCreate(contexto);
    auto* vista = qobject_cast<QQuickItem*>(objeto);
    // A root that is not a QQuickItem, including a failed creation, aborts construction with the
    // QML errors explained.
    if (!vista) throw ComponentFailure(explain_qml_errors("pagina.qml", componente.errorString()));
    vista->setParent(this);
    vista->setParentItem(contentItem());
    componente.completeCreate();
    vista_ = vista;

    // The view must publish a webChannel property. The bridge is registered on it as ponte before
    // the URL is set.
    auto* canal = qobject_cast<QWebChannel*>(vista->property("webChannel").value<QObject*>());
    if (!canal) throw ComponentFailure("pagina.qml: a vista não tem canal");
    canal->registerObject(QStringLiteral("ponte"), ponte_);
    connect(this, &QWindow::windowStateChanged, this, &JanelaWeb::estado_mudou);
    vista->setProperty("url", url_da_pagina(opcoes.page));
}

// Only media requests from the program's own scheme are allowed; any other permission or origin is
// refused.
bool JanelaWeb::permitir(const QUrl& origem, bool midia) const {
    return midia && origem.scheme() == QLatin1String(k_esquema);
}

void JanelaWeb::novaJanela(const QUrl& url) {
    const std::string endereco = url.toString(QUrl::FullyEncoded).toStdString();
    // Only addresses that link_externo accepts are opened through the shell; the rest are dropped.
    if (link_externo(endereco)) (void)janelas_.open_link(endereco);
}

void JanelaWeb::telaCheiaPedida(bool ligar) {
    // This records that the page asked for full screen, so estado_mudou can tell the page when the
    // window leaves it some other way.
    documento_em_tela_cheia_ = ligar;
    if (ligar) showFullScreen();
    else showNormal();
}

void JanelaWeb::estado_mudou(Qt::WindowState estado) {
    // The page is told only about a full screen it requested, and only once, when the state loses
    // the full-screen bit.
    if (documento_em_tela_cheia_ && !(estado & Qt::WindowFullScreen)) {
        documento_em_tela_cheia_ = false;
        QMetaObject::invokeMethod(vista_, "sairDaTelaCheia");
    }
}

bool JanelaWeb::confirmarSaida() {
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Confirmar saída"),
                         QStringLiteral("Sair mesmo assim? O que está em andamento nesta janela, como uma "
                                        "gravação, será interrompido."));
    QPushButton* sair = pergunta.addButton(QStringLiteral("Sair"), QMessageBox::AcceptRole);
    QPushButton* ficar = pergunta.addButton(QStringLiteral("Ficar"), QMessageBox::RejectRole);
    pergunta.setDefaultButton(sair);
    pergunta.setEscapeButton(ficar);  // also what closing the question by the window manager answers
    pergunta.exec();
    // Any answer other than Sair, including escape, returns false.
    return pergunta.clickedButton() == sair;
}

QStringList JanelaWeb::escolherArquivos(int modo, const QStringList& aceitos, const QString& nome) {
    // the engine's modes: open one, open several, a folder to upload, save
    enum { Abrir = 0, AbrirVarios = 1, Pasta = 2, Salvar = 3 };
    const QString filtro = filtro_de_arquivos(aceitos);
    // Unknown modes fall back to opening one file.
    switch (modo) {
        case AbrirVarios:
            return QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Abrir arquivos"), QString(), filtro);
        case Pasta: {
            const QString pasta = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Escolher pasta"));
            // A cancelled dialog yields an empty list, never a list holding an empty name.
            return pasta.isEmpty() ? QStringList() : QStringList{pasta};
        }
        case Salvar: {
            const QString arquivo =
                QFileDialog::getSaveFileName(nullptr, QStringLiteral("Salvar arquivo"), nome, filtro);
            return arquivo.isEmpty() ? QStringList() : QStringList{arquivo};
        }
        default: {
            const QString arquivo =
                QFileDialog::getOpenFileName(nullptr, QStringLiteral("Abrir arquivo"), QString(), filtro);
            return arquivo.isEmpty() ? QStringList() : QStringList{arquivo};
        }
    }
}

QString JanelaWeb::escolherCor(const QColor& inicial) {
    const QColor cor = QColorDialog::getColor(inicial, nullptr, QStringLiteral("Escolher cor"));
    // A cancelled dialog gives an invalid colour, answered as an empty string; otherwise the
    // answer is #rrggbb.
    return cor.isValid() ? cor.name() : QString();
}

void JanelaWeb::dica(const QString& texto) {
    if (texto.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(QCursor::pos(), texto);
}

void JanelaWeb::avisar(const QString& mensagem) { QMessageBox::information(nullptr, title(), mensagem); }

void JanelaWeb::paginaConcordou() {
    // The guard stops a repeated agreement from closing twice. close re-enters closeEvent, which
    // now takes the accepting branch.
    if (pagina_concordou_) return;
    pagina_concordou_ = true;
    close();
}

// The page is gone and cannot answer, so the next close proceeds without asking it.
void JanelaWeb::paginaSumiu() { pagina_concordou_ = true; }

bool JanelaWeb::confirmarFimComProjecao() {
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Encerrar o PRISMOTRON"),
                         QStringLiteral("A projeção está aberta. Fechar a mesa encerra o programa e apaga a "
                                        "projeção do telão."));
    QPushButton* sair = pergunta.addButton(QStringLiteral("Encerrar"), QMessageBox::AcceptRole);
    QPushButton* ficar = pergunta.addButton(QStringLiteral("Ficar"), QMessageBox::RejectRole);
    pergunta.setDefaultButton(sair);  // as the take's question: the operator asked to close
    pergunta.setEscapeButton(ficar);
    pergunta.exec();
    return pergunta.clickedButton() == sair;
}

void JanelaWeb::closeEvent(QCloseEvent* evento) {
    const bool mesa = objectName() == QLatin1String(k_label_mesa);
    // Once the page has agreed, the base handler decides, and only an accepted close frees the
    // window.
    if (pagina_concordou_) {
        QQuickWindow::closeEvent(evento);
        if (!evento->isAccepted()) return;
        deleteLater();
        // The desk is the program: without it the projection would stay up with no controls
        // and the phones on air. Quitting closes the other windows without asking them.
        if (mesa)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // The close is refused until the page agrees.
    evento->ignore();
    // closing the desk with the projection open takes the picture off the audience: asked first
    // (the page asks in turn while a take is recording)
    if (mesa && janelas_.exists(k_label_projecao) && !confirmarFimComProjecao()) return;
    QMetaObject::invokeMethod(vista_, "pedirFechamento");
}

}  // namespace shell
