#pragma once
// One top-level window showing one page of the program, with its own bridge object. The page is
// a Qt Quick web view (pagina.qml): the scene renders on its own thread, so a busy picture never
// holds up the GUI thread, which delivers bridge messages and events.
//
// It also answers what the page asks for: camera and microphone for the program's own pages
// only, its own full-screen requests, and new windows (window.open, target=_blank) sent to the
// system's opener instead. When the window leaves full screen by other means (the window
// manager, a system shortcut), the page's document leaves it too.

#include <nucleo/command_table.h>
#include <nucleo/window_shell.h>

#include <QColor>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>

class QQmlComponent;
class QQuickWebEngineProfile;

namespace shell {

class PonteWeb;

class JanelaWeb : public QQuickWindow {
    Q_OBJECT
public:
    // `componente` is pagina.qml, loaded once for every window.
    JanelaWeb(const nucleo::WindowOptions& opcoes, QQmlComponent& componente, QQuickWebEngineProfile* perfil,
              const nucleo::CommandTable& tabela, nucleo::WindowShell& janelas);
    PonteWeb* ponte() const { return ponte_; }
    // The program is quitting: a close from now on does not wait for the page.
    void fechar_sem_perguntar() { pagina_concordou_ = true; }

    // Asked by the page's view.
    Q_INVOKABLE bool permitir(const QUrl& origem, bool midia) const;
    Q_INVOKABLE void novaJanela(const QUrl& url);
    Q_INVOKABLE void telaCheiaPedida(bool ligar);
    Q_INVOKABLE bool confirmarSaida();  // true: leave the page
    // The page's file chooser (`modo` as the engine's FileDialogRequest.mode): the chosen paths,
    // none when cancelled.
    Q_INVOKABLE QStringList escolherArquivos(int modo, const QStringList& aceitos, const QString& nome);
    Q_INVOKABLE QString escolherCor(const QColor& inicial);  // "#rrggbb", "" when cancelled
    Q_INVOKABLE void dica(const QString& texto);             // "" hides it
    Q_INVOKABLE void avisar(const QString& mensagem);
    Q_INVOKABLE void paginaConcordou();  // its close request: the window closes
    Q_INVOKABLE void paginaSumiu();      // its process ended: a later close asks nothing

protected:
    // Closing asks the page first (its "beforeunload", e.g. while a take is recording); the
    // window closes when the page agrees, at once when the page is gone or the program quits.
    // The desk's close ends the program, asking first while the projection is open.
    void closeEvent(QCloseEvent* evento) override;

private:
    void estado_mudou(Qt::WindowState estado);
    bool confirmarFimComProjecao();  // true: end the program

    nucleo::WindowShell& janelas_;
    PonteWeb* ponte_;
    QObject* vista_ = nullptr;  // the WebEngineView
    bool pagina_concordou_ = false;
    bool documento_em_tela_cheia_ = false;
};

}  // namespace shell
