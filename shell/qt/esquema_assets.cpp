/*
 * Registers the private scheme before the application starts and builds page URLs under the host
 * app. Each request is served from the asset table by its path, and not-found is answered when the
 * table has no match.
 */
#include <shell/qt/esquema_assets.h>

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace shell {

void registrar_esquema() {
    QWebEngineUrlScheme esquema(k_esquema);
    esquema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    esquema.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                     QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(esquema);
}

QUrl url_da_pagina(const std::string& pagina) {
    return QUrl(QString("%1://app/%2").arg(k_esquema, QString::fromStdString(pagina)));
}

EsquemaAssets::EsquemaAssets(nucleo::AssetTable tabela, QObject* pai)
    : QWebEngineUrlSchemeHandler(pai), tabela_(tabela) {}

void EsquemaAssets::requestStarted(QWebEngineUrlRequestJob* pedido) {
    const std::string caminho = pedido->requestUrl().path(QUrl::FullyEncoded).toStdString();
    const nucleo::AssetMatch achado = tabela_.resolve(caminho);
    if (!achado.asset) {
        pedido->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The table lives in the program image: the buffer reads it in place.
    auto* corpo = new QBuffer(pedido);
    corpo->setData(QByteArray::fromRawData(achado.asset->bytes.data(), qsizetype(achado.asset->bytes.size())));
    // The buffer is opened read-only before being handed to reply. As a child of the job, it is
    // freed along with the job.
    corpo->open(QIODevice::ReadOnly);
    pedido->reply(QByteArray(achado.mime.data(), qsizetype(achado.mime.size())), corpo);
}

}  // namespace shell
