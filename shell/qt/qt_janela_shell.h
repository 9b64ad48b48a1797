#pragma once
// The window shell on Qt WebEngine. Windows are found by label; window work always runs on
// the GUI thread, callers on other threads wait for it.

#include "assets/asset_table.h"
#include "comandos/janela_shell.h"
#include "comandos/tabela_comandos.h"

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

class QtJanelaShell : public JanelaShell {
public:
    QtJanelaShell(const TabelaComandos& tabela, palco::AssetTable assets);
    ~QtJanelaShell() override;

    bool existe(const std::string& label) override;
    Falhou criar(const OpcoesJanela& opcoes) override;
    Falhou focar(const std::string& label) override;
    Falhou definir_titulo(const std::string& label, const std::string& titulo) override;
    Resultado<bool> tela_cheia(const std::string& label) override;
    Falhou definir_tela_cheia(const std::string& label, bool cheia) override;
    void emitir(const std::string& evento, const std::string& json_payload) override;
    Resultado<std::filesystem::path> pasta_downloads() override;
    Falhou abrir_link(const std::string& url) override;

    // Quitting has begun: from now on window work is refused at once (from any thread), events
    // are dropped and windows close without asking their pages. GUI thread; called before the
    // event loop is asked to end (on a signal) and again once it has stopped, before the
    // windows go.
    void encerrar();

private:
    JanelaWeb* janela(const std::string& label);  // GUI thread only

    const TabelaComandos& tabela_;
    QQmlEngine motor_;  // the windows' views; also owns the profile
    QQuickWebEngineProfile* perfil_;
    QQmlComponent pagina_;                                // pagina.qml, one view for each window
    std::map<std::string, QPointer<JanelaWeb>> janelas_;  // GUI thread only
    std::atomic<bool> encerrando_{false};
    std::mutex pendentes_trava_;
    std::map<std::string, std::string> pendentes_;  // event -> latest payload not yet delivered
};

}  // namespace shell
