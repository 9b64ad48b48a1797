/*
 * Receives command calls from a page, validates their JSON arguments, and runs each command either
 * at once on the calling thread or, for known commands marked async, on the global thread pool.
 * Every outcome, parse failures included, ends in one resposta signal carrying the caller's id, so
 * the page can match answers to calls.
 */
#include <shell/qt/ponte_web.h>

#include <nucleo/json_depth.h>
#include <nucleo/window_shell.h>
#include <shell/links.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace shell {

using nucleo::Call;
using nucleo::Command;
using nucleo::CommandTable;
using nucleo::Json;
using nucleo::json_too_deep;
using nucleo::k_max_json_depth;
using nucleo::Reply;
using nucleo::WindowShell;

PonteWeb::PonteWeb(const CommandTable& tabela, WindowShell& janelas, std::string label, QObject* pai)
    : QObject(pai), tabela_(tabela), janelas_(janelas), label_(std::move(label)) {}

void PonteWeb::responder(const QString& id, const Reply& r) {
    if (r.ok()) emit resposta(id, true, QString::fromStdString(r.value().dump()));
    else emit resposta(id, false, QString::fromStdString(r.error()));
}

void PonteWeb::invocar(const QString& id, const QString& comando, const QString& argumentos_json) {
    const std::string nome = comando.toStdString();
    const std::string texto = argumentos_json.toStdString();
    // Depth is checked on the raw text before parsing, so input nested deeper than
    // k_max_json_depth levels is refused without being parsed.
    if (json_too_deep(texto)) {
        responder(id, Reply::failure("argumentos inválidos para " + nome + ": JSON com mais de " +
                                     std::to_string(k_max_json_depth) + " níveis"));
        return;
    }
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    Json args = Json::parse(texto, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) {
        responder(id, Reply::failure("argumentos inválidos para " + nome + ": JSON malformado"));
        return;
    }
    Call chamada{label_, &janelas_};
    const Command* c = tabela_.find(nome);
    // An unknown name is also sent to dispatch, so the table produces its own error reply. Only
    // known async commands leave the calling thread.
    if (!c || !c->async) {
        responder(id, tabela_.dispatch(nome, args, chamada));
        return;
    }
    // The QPointer lets the queued answer detect that this bridge was deleted meanwhile. The
    // arguments and the call are captured by value, since the task can run after invocar has
    // returned.
    QPointer<PonteWeb> eu(this);
    const CommandTable* tabela = &tabela_;
    QThreadPool::globalInstance()->start([eu, id, nome, args = std::move(args), chamada, tabela] {
        Reply r = tabela->dispatch(nome, args, chamada);
        // the window may have closed meanwhile: answer on the main thread, if it still exists
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [eu, id, r] {
                // The answer is queued to the application object, so it runs on the main thread.
                // If the bridge is gone, the reply is dropped.
                if (eu) eu->responder(id, r);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace shell

namespace shell {

void PonteWeb::abrirLink(const QString& url) {
    const std::string endereco = url.toStdString();
    // Schemes that link_externo refuses are ignored with no reply, and the shell's result is
    // discarded.
    if (link_externo(endereco)) (void)janelas_.open_link(endereco);
}

}  // namespace shell
