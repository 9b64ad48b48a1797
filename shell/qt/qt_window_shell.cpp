/*
 * Implements the window shell on Qt: windows live in a map from label to a guarded pointer, and
 * each window operation goes through no_gui, so it runs on the GUI thread while the caller waits.
 * encerrar sets an atomic flag that makes later operations return a refusal instead of blocking,
 * and tells open windows to close without asking. Events take another path: emit_event never
 * waits, keeps only the latest payload for each event name, and queues a single delivery to every
 * live window's bridge.
 */
#include <shell/qt/qt_window_shell.h>

#include <shell/qt/janela_web.h>
#include <shell/qt/perfil.h>
#include <shell/qt/ponte_web.h>
#include <shell/qt/qml_failure.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <optional>
#include <type_traits>

namespace shell {

using nucleo::AssetTable;
using nucleo::CommandTable;
using nucleo::MaybeError;
using nucleo::Result;
using nucleo::WindowOptions;

namespace {

// Runs f on the GUI thread and hands back its result.
constexpr char k_encerrando[] = "o programa está encerrando";

// What window work answers once quitting has begun.
template <class T>
T recusa_ao_encerrar() {
    // Each result type has one refusal: bool answers false, MaybeError holds the message, and any
    // other type, such as Result<bool>, must offer a static error.
    if constexpr (std::is_same_v<T, bool>) return false;
    else if constexpr (std::is_same_v<T, MaybeError>) return MaybeError(k_encerrando);
    else return T::error(k_encerrando);
}

// Runs f on the GUI thread, waiting for it. Once quitting has begun the GUI thread no longer
// runs queued work (a blocking call would wait for ever) and windows are about to go: refused.
template <class F>
auto no_gui(const std::atomic<bool>& encerrando, F&& f) -> decltype(f()) {
    using T = decltype(f());
    QCoreApplication* app = QCoreApplication::instance();
    // This is checked first, so any call after encerrar, from any thread, returns at once.
    if (!app || encerrando.load()) return recusa_ao_encerrar<T>();
    // On the GUI thread itself, f runs directly, because a blocking queued call from there would
    // wait on itself.
    if (QThread::currentThread() == app->thread()) return f();
    std::optional<T> r;
    QMetaObject::invokeMethod(
        app,
        [&] {
            // The flag is read again here because quitting may begin while the call waits in the
            // queue. In that case r stays empty and the caller gets the refusal.
            if (!encerrando.load()) r.emplace(f());
        },
        Qt::BlockingQueuedConnection);
    if (!r) return recusa_ao_encerrar<T>();
    return std::move(*r);
}

std::string sem_janela(const std::string& label) { return "janela não encontrada: " + label; }

}  // namespace

QtWindowShell::QtWindowShell(const CommandTable& tabela, AssetTable assets)
    : tabela_(tabela),
      perfil_(criar_perfil(assets, *this, motor_, &motor_)),
      pagina_(&motor_, QUrl(QStringLiteral("qrc:/prismotron/pagina.qml"))) {
    // The page component is compiled once, here. A load error stops construction, so the shell is
    // never built without a usable pagina.qml.
    if (pagina_.isError()) throw ComponentFailure(explain_qml_errors("pagina.qml", pagina_.errorString()));
}

void QtWindowShell::encerrar() {
    encerrando_.store(true);
    for (auto& [label, j] : janelas_)
        if (j) j->fechar_sem_perguntar();
}

// Windows are deleted explicitly because the profile they use belongs to motor_. Entries whose
// window has already closed hold null, and deleting null does nothing.
QtWindowShell::~QtWindowShell() {
    // pages must go before the profile they use
    for (auto& [label, j] : janelas_) delete j.data();
}

JanelaWeb* QtWindowShell::janela(const std::string& label) {
    auto it = janelas_.find(label);
    if (it == janelas_.end()) return nullptr;
    // A closed window's QPointer becomes null. Lookup is where such stale entries are removed, so
    // a later create with that label succeeds.
    if (!it->second) {
        janelas_.erase(it);  // closed by the user
        return nullptr;
    }
    return it->second.data();
}

bool QtWindowShell::exists(const std::string& label) {
    return no_gui(encerrando_, [&] { return janela(label) != nullptr; });
}

MaybeError QtWindowShell::create(const WindowOptions& opcoes) {
    return no_gui(encerrando_, [&]() -> MaybeError {
        // Labels are unique among live windows. A closed window with the same label has just been
        // pruned by janela and does not block a new one.
        if (janela(opcoes.label)) return "já existe uma janela com o rótulo " + opcoes.label;
        JanelaWeb* j = nullptr;
        try {
            // A window whose QML fails to build returns its message as the error. Only
            // ComponentFailure is caught here.
            j = new JanelaWeb(opcoes, pagina_, perfil_, tabela_, *this);
        } catch (const ComponentFailure& e) {
            return std::string(e.what());
        }
        janelas_[opcoes.label] = j;
        j->show();
        return std::nullopt;
    });
}

MaybeError QtWindowShell::focus(const std::string& label) {
    return no_gui(encerrando_, [&]() -> MaybeError {
        JanelaWeb* j = janela(label);
        if (!j) return sem_janela(label);
        // A minimized window is restored first, so that raising and activating act on a window
        // that is shown.
        if (j->windowState() & Qt::WindowMinimized) j->showNormal();
        j->raise();
        j->requestActivate();
        return std::nullopt;
    });
}

MaybeError QtWindowShell::set_title(const std::string& label, const std::string& titulo) {
    return no_gui(encerrando_, [&]() -> MaybeError {
        JanelaWeb* j = janela(label);
        if (!j) return sem_janela(label);
        j->setTitle(QString::fromStdString(titulo));
        return std::nullopt;
    });
}

Result<bool> QtWindowShell::is_fullscreen(const std::string& label) {
    return no_gui(encerrando_, [&]() -> Result<bool> {
        JanelaWeb* j = janela(label);
        if (!j) return Result<bool>::error(sem_janela(label));
        // Only the FullScreen visibility counts; maximized or windowed both answer false.
        return j->visibility() == QWindow::FullScreen;
    });
}

MaybeError QtWindowShell::set_fullscreen(const std::string& label, bool cheia) {
    return no_gui(encerrando_, [&]() -> MaybeError {
        JanelaWeb* j = janela(label);
        if (!j) return sem_janela(label);
        if (cheia) j->showFullScreen();
        else j->showNormal();
        return std::nullopt;
    });
}

void QtWindowShell::emit_event(const std::string& evento, const std::string& json_payload) {
    // Never blocks the caller (the stage server's threads): delivery is queued to the GUI. An
    // event carries the latest state, so while one waits for a busy GUI thread a newer one of
    // the same name takes its place instead of queueing behind it.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || encerrando_.load()) return;
    {
        std::lock_guard lock(pendentes_trava_);
        // insert_or_assign tells whether the name was new. For example, three x events arriving
        // before the GUI thread runs queue one delivery, which carries the third payload.
        auto [it, novo] = pendentes_.insert_or_assign(evento, json_payload);
        if (!novo) return;
    }
    QMetaObject::invokeMethod(
        app,
        [this, evento] {
            std::string payload;
            {
                // The entry is removed under the lock, so an event emitted after this point queues
                // a fresh delivery, and the bridges are signalled outside the lock.
                std::lock_guard lock(pendentes_trava_);
                auto it = pendentes_.find(evento);
                if (it == pendentes_.end()) return;
                payload = std::move(it->second);
                pendentes_.erase(it);
            }
            const QString nome = QString::fromStdString(evento), texto = QString::fromStdString(payload);
            // Every live window's bridge receives the event. Closed entries, which hold null, are
            // skipped here but not pruned.
            for (auto& [label, j] : janelas_)
                if (j) emit j->ponte()->evento(nome, texto);
        },
        Qt::QueuedConnection);
}

Result<std::filesystem::path> QtWindowShell::downloads_folder() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty location means Qt could not determine the folder, so it is reported as an error
    // rather than returned as an empty path.
    if (pasta.isEmpty()) return Result<std::filesystem::path>::error("não foi possível determinar a pasta Downloads");
    return std::filesystem::path(pasta.toStdString());
}

MaybeError QtWindowShell::open_link(const std::string& url) {
    return no_gui(encerrando_, [&]() -> MaybeError {
        // openUrl reports failure by returning false, which becomes the error message. Running
        // through no_gui keeps the desktop call on the GUI thread.
        if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) return "não foi possível abrir " + url;
        return std::nullopt;
    });
}

}  // namespace shell
