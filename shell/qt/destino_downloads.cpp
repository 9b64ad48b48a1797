/*
 * Sends each profile download into the Downloads folder the window shell reports, and cancels it
 * when that folder cannot be resolved.
 */
#include <shell/qt/destino_downloads.h>

#include <QWebEngineDownloadRequest>

namespace shell {

void DestinoDownloads::receber(QObject* objeto) {
    auto* pedido = qobject_cast<QWebEngineDownloadRequest*>(objeto);
    if (!pedido) return;
    auto pasta = janelas_.downloads_folder();
    if (!pasta.ok()) {
        pedido->cancel();
        return;
    }
    pedido->setDownloadDirectory(QString::fromStdString(pasta.value().string()));
    pedido->accept();
}

}  // namespace shell
