#include "qt/qt_janela_shell.h"

#include "qt/janela_web.h"
#include "qt/perfil.h"
#include "qt/ponte_web.h"
#include "qt/qml_failure.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <optional>
#include <type_traits>

namespace shell {

namespace {

// Runs f on the GUI thread and hands back its result.
constexpr char k_encerrando[] = "o programa está encerrando";

// What window work answers once quitting has begun.
template <class T>
T recusa_ao_encerrar() {
    if constexpr (std::is_same_v<T, bool>) return false;
    else if constexpr (std::is_same_v<T, Falhou>) return Falhou(k_encerrando);
    else return T::erro(k_encerrando);
}

// Runs f on the GUI thread, waiting for it. Once quitting has begun the GUI thread no longer
// runs queued work (a blocking call would wait for ever) and windows are about to go: refused.
template <class F>
auto no_gui(const std::atomic<bool>& encerrando, F&& f) -> decltype(f()) {
    using T = decltype(f());
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || encerrando.load()) return recusa_ao_encerrar<T>();
    if (QThread::currentThread() == app->thread()) return f();
    std::optional<T> r;
    QMetaObject::invokeMethod(
        app,
        [&] {
            if (!encerrando.load()) r.emplace(f());
        },
        Qt::BlockingQueuedConnection);
    if (!r) return recusa_ao_encerrar<T>();
    return std::move(*r);
}

std::string sem_janela(const std::string& label) { return "janela não encontrada: " + label; }

}  // namespace

QtJanelaShell::QtJanelaShell(const TabelaComandos& tabela, palco::AssetTable assets)
    : tabela_(tabela),
      perfil_(criar_perfil(assets, *this, motor_, &motor_)),
      pagina_(&motor_, QUrl(QStringLiteral("qrc:/prismotron/pagina.qml"))) {
    if (pagina_.isError()) throw ComponentFailure(explain_qml_errors("pagina.qml", pagina_.errorString()));
}

void QtJanelaShell::encerrar() {
    encerrando_.store(true);
    for (auto& [label, j] : janelas_)
        if (j) j->fechar_sem_perguntar();
}

QtJanelaShell::~QtJanelaShell() {
    // pages must go before the profile they use
    for (auto& [label, j] : janelas_) delete j.data();
}

JanelaWeb* QtJanelaShell::janela(const std::string& label) {
    auto it = janelas_.find(label);
    if (it == janelas_.end()) return nullptr;
    if (!it->second) {
        janelas_.erase(it);  // closed by the user
        return nullptr;
    }
    return it->second.data();
}

bool QtJanelaShell::existe(const std::string& label) {
    return no_gui(encerrando_, [&] { return janela(label) != nullptr; });
}

Falhou QtJanelaShell::criar(const OpcoesJanela& opcoes) {
    return no_gui(encerrando_, [&]() -> Falhou {
        if (janela(opcoes.label)) return "já existe uma janela com o rótulo " + opcoes.label;
        JanelaWeb* j = nullptr;
        try {
            j = new JanelaWeb(opcoes, pagina_, perfil_, tabela_, *this);
        } catch (const ComponentFailure& e) {
            return std::string(e.what());
        }
        janelas_[opcoes.label] = j;
        j->show();
        return std::nullopt;
    });
}

Falhou QtJanelaShell::focar(const std::string& label) {
    return no_gui(encerrando_, [&]() -> Falhou {
        JanelaWeb* j = janela(label);
        if (!j) return sem_janela(label);
        if (j->windowState() & Qt::WindowMinimized) j->showNormal();
        j->raise();
        j->requestActivate();
        return std::nullopt;
    });
}

Falhou QtJanelaShell::definir_titulo(const std::string& label, const std::string& titulo) {
    return no_gui(encerrando_, [&]() -> Falhou {
        JanelaWeb* j = janela(label);
        if (!j) return sem_janela(label);
        j->setTitle(QString::fromStdString(titulo));
        return std::nullopt;
    });
}

Resultado<bool> QtJanelaShell::tela_cheia(const std::string& label) {
    return no_gui(encerrando_, [&]() -> Resultado<bool> {
        JanelaWeb* j = janela(label);
        if (!j) return Resultado<bool>::erro(sem_janela(label));
        return j->visibility() == QWindow::FullScreen;
    });
}

Falhou QtJanelaShell::definir_tela_cheia(const std::string& label, bool cheia) {
    return no_gui(encerrando_, [&]() -> Falhou {
        JanelaWeb* j = janela(label);
        if (!j) return sem_janela(label);
        if (cheia) j->showFullScreen();
        else j->showNormal();
        return std::nullopt;
    });
}

void QtJanelaShell::emitir(const std::string& evento, const std::string& json_payload) {
    // Never blocks the caller (the stage server's threads): delivery is queued to the GUI. An
    // event carries the latest state, so while one waits for a busy GUI thread a newer one of
    // the same name takes its place instead of queueing behind it.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || encerrando_.load()) return;
    {
        std::lock_guard lock(pendentes_trava_);
        auto [it, novo] = pendentes_.insert_or_assign(evento, json_payload);
        if (!novo) return;
    }
    QMetaObject::invokeMethod(
        app,
        [this, evento] {
            std::string payload;
            {
                std::lock_guard lock(pendentes_trava_);
                auto it = pendentes_.find(evento);
                if (it == pendentes_.end()) return;
                payload = std::move(it->second);
                pendentes_.erase(it);
            }
            const QString nome = QString::fromStdString(evento), texto = QString::fromStdString(payload);
            for (auto& [label, j] : janelas_)
                if (j) emit j->ponte()->evento(nome, texto);
        },
        Qt::QueuedConnection);
}

Resultado<std::filesystem::path> QtJanelaShell::pasta_downloads() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (pasta.isEmpty()) return Resultado<std::filesystem::path>::erro("não foi possível determinar a pasta Downloads");
    return std::filesystem::path(pasta.toStdString());
}

Falhou QtJanelaShell::abrir_link(const std::string& url) {
    return no_gui(encerrando_, [&]() -> Falhou {
        if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) return "não foi possível abrir " + url;
        return std::nullopt;
    });
}

}  // namespace shell
