/*
 * Implements the page each window shows: permission requests are answered from the origin's scheme
 * and the feature asked for, full-screen requests are accepted and mirrored on the parent widget,
 * and new windows become a throwaway PaginaDeLink that reads the first navigation, hands an
 * external link to the shell and deletes itself. The flag documento_em_tela_cheia_ links the
 * full-screen handler to the event filter that watches the parent widget's state.
 */
#include "qt/pagina_web.h"

#include "links.h"
#include "qt/esquema_assets.h"

#include <QEvent>
#include <QWebEngineFullScreenRequest>
#include <QWidget>

namespace shell {

namespace {

// Stands in for a new window just long enough to learn where it was going.
class PaginaDeLink : public QWebEnginePage {
public:
    PaginaDeLink(QWebEngineProfile* perfil, JanelaShell& janelas) : QWebEnginePage(perfil), janelas_(janelas) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        const std::string endereco = url.toString(QUrl::FullyEncoded).toStdString();
        if (link_externo(endereco)) (void)janelas_.abrir_link(endereco);
        deleteLater();
        return false;
    }

private:
    JanelaShell& janelas_;
};

}  // namespace

PaginaWeb::PaginaWeb(QWebEngineProfile* perfil, JanelaShell& janelas, QObject* pai)
    : QWebEnginePage(perfil, pai), janelas_(janelas) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &PaginaWeb::pedido_de_permissao);
    // The request is always accepted. The flag records that the document itself holds full screen,
    // so the filter below can tell that a later leave came from outside. With no QWidget parent,
    // only the flag changes.
    connect(this, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest pedido) {
        pedido.accept();
        documento_em_tela_cheia_ = pedido.toggleOn();
        if (auto* janela = qobject_cast<QWidget*>(parent())) {
            if (pedido.toggleOn()) janela->showFullScreen();
            else janela->showNormal();
        }
    });
    // Only a QWidget parent is watched. With another parent or none, leaving full screen by
    // outside means is not passed on to the document.
    if (auto* janela = qobject_cast<QWidget*>(pai)) janela->installEventFilter(this);
}

bool PaginaWeb::eventFilter(QObject* alvo, QEvent* evento) {
    // This acts only while the document holds full screen. The flag is cleared before the exit
    // action, so the state change that the exit itself causes does not act a second time.
    if (evento->type() == QEvent::WindowStateChange && documento_em_tela_cheia_) {
        auto* janela = qobject_cast<QWidget*>(alvo);
        if (janela && !(janela->windowState() & Qt::WindowFullScreen)) {
            documento_em_tela_cheia_ = false;
            triggerAction(QWebEnginePage::ExitFullScreen);
        }
    }
    return QWebEnginePage::eventFilter(alvo, evento);
}

void PaginaWeb::pedido_de_permissao(const QUrl& origem, Feature recurso) {
    // Both conditions must hold: the origin uses the program's own scheme, and the feature is
    // audio, video or combined capture. For example, a microphone request from an https origin is
    // denied, and so is any non-capture feature asked for from the program's own scheme.
    const bool nossa = origem.scheme() == k_esquema;
    const bool midia =
        recurso == MediaAudioCapture || recurso == MediaVideoCapture || recurso == MediaAudioVideoCapture;
    setFeaturePermission(origem, recurso, nossa && midia ? PermissionGrantedByUser : PermissionDeniedByUser);
}

QWebEnginePage* PaginaWeb::createWindow(WebWindowType) { return new PaginaDeLink(profile(), janelas_); }

}  // namespace shell
