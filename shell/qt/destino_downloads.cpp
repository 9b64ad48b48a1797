#include "qt/destino_downloads.h"

#include <QWebEngineDownloadRequest>

namespace shell {

void DestinoDownloads::receber(QObject* objeto) {
    auto* pedido = qobject_cast<QWebEngineDownloadRequest*>(objeto);
    if (!pedido) return;
    auto pasta = janelas_.pasta_downloads();
    if (!pasta.ok()) {
        pedido->cancel();
        return;
    }
    pedido->setDownloadDirectory(QString::fromStdString(pasta.valor().string()));
    pedido->accept();
}

}  // namespace shell
