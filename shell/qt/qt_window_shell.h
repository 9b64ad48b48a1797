#pragma once
// The window shell on Qt WebEngine. Windows are found by label; window work always runs on
// the GUI thread, callers on other threads wait for it.

#include <nucleo/asset_table.h>
#include <nucleo/command_table.h>
#include <nucleo/window_shell.h>

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

class QQuickWebEngineProfile;

namespace shell {

class JanelaWeb;

class QtWindowShell : public nucleo::WindowShell {
public:
    QtWindowShell(const nucleo::CommandTable& tabela, nucleo::AssetTable assets);
    ~QtWindowShell() override;

    bool exists(const std::string& label) override;
    nucleo::MaybeError create(const nucleo::WindowOptions& opcoes) override;
    nucleo::MaybeError focus(const std::string& label) override;
    nucleo::MaybeError set_title(const std::string& label, const std::string& titulo) override;
    nucleo::Result<bool> is_fullscreen(const std::string& label) override;
    nucleo::MaybeError set_fullscreen(const std::string& label, bool cheia) override;
    void emit_event(const std::string& evento, const std::string& json_payload) override;
    nucleo::Result<std::filesystem::path> downloads_folder() override;
    nucleo::MaybeError open_link(const std::string& url) override;

    // Quitting has begun: from now on window work is refused at once (from any thread), events
    // are dropped and windows close without asking their pages. GUI thread; called before the
    // event loop is asked to end (on a signal) and again once it has stopped, before the
    // windows go.
    void encerrar();

private:
    JanelaWeb* janela(const std::string& label);  // GUI thread only

    const nucleo::CommandTable& tabela_;
    QQmlEngine motor_;  // the windows' views; also owns the profile
    QQuickWebEngineProfile* perfil_;
    QQmlComponent pagina_;                                // pagina.qml, one view for each window
    std::map<std::string, QPointer<JanelaWeb>> janelas_;  // GUI thread only
    std::atomic<bool> encerrando_{false};
    std::mutex pendentes_trava_;
    std::map<std::string, std::string> pendentes_;  // event -> latest payload not yet delivered
};

}  // namespace shell
