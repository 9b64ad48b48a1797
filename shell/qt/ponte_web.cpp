#include "qt/ponte_web.h"

#include "comandos/janela_shell.h"
#include "comandos/json_profundidade.h"
#include "links.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace shell {

PonteWeb::PonteWeb(const TabelaComandos& tabela, JanelaShell& janelas, std::string label, QObject* pai)
    : QObject(pai), tabela_(tabela), janelas_(janelas), label_(std::move(label)) {}

void PonteWeb::responder(const QString& id, const Resposta& r) {
    if (r.ok()) emit resposta(id, true, QString::fromStdString(r.valor().dump()));
    else emit resposta(id, false, QString::fromStdString(r.erro()));
}

void PonteWeb::invocar(const QString& id, const QString& comando, const QString& argumentos_json) {
    const std::string nome = comando.toStdString();
    const std::string texto = argumentos_json.toStdString();
    if (json_fundo_demais(texto)) {
        responder(id, Resposta::falha("argumentos inválidos para " + nome + ": JSON com mais de " +
                                      std::to_string(k_profundidade_json) + " níveis"));
        return;
    }
    Json args = Json::parse(texto, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) {
        responder(id, Resposta::falha("argumentos inválidos para " + nome + ": JSON malformado"));
        return;
    }
    Chamada chamada{label_, &janelas_};
    const Comando* c = tabela_.procurar(nome);
    if (!c || !c->assincrono) {
        responder(id, tabela_.despachar(nome, args, chamada));
        return;
    }
    QPointer<PonteWeb> eu(this);
    const TabelaComandos* tabela = &tabela_;
    QThreadPool::globalInstance()->start([eu, id, nome, args = std::move(args), chamada, tabela] {
        Resposta r = tabela->despachar(nome, args, chamada);
        // the window may have closed meanwhile: answer on the main thread, if it still exists
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [eu, id, r] {
                if (eu) eu->responder(id, r);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace shell

namespace shell {

void PonteWeb::abrirLink(const QString& url) {
    const std::string endereco = url.toStdString();
    if (link_externo(endereco)) (void)janelas_.abrir_link(endereco);
}

}  // namespace shell
