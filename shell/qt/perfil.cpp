#include "qt/perfil.h"

#include "qt/esquema_assets.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWebEngineDownloadRequest>
#include <QWebEngineScript>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace shell {

namespace {

QString ler_recurso(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) qFatal("recurso ausente: %s", qPrintable(caminho));
    return QString::fromUtf8(f.readAll());
}

void injetar_ponte(QQuickWebEngineProfile* perfil) {
    QWebEngineScript script;
    script.setName(QStringLiteral("ponte-prismotron"));
    script.setSourceCode(ler_recurso(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + "\n" +
                         ler_recurso(QStringLiteral(":/prismotron/ponte.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    auto* scripts = perfil->property("userScripts").value<QObject*>();
    if (!scripts || !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script)))
        qFatal("não foi possível instalar a ponte no perfil");
}

// Recordings and other web downloads land in the user's Downloads folder.
class DestinoDownloads : public QObject {
    Q_OBJECT
public:
    DestinoDownloads(JanelaShell& janelas, QObject* pai) : QObject(pai), janelas_(janelas) {}
    Q_INVOKABLE void receber(QObject* objeto) {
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

private:
    JanelaShell& janelas_;
};

}  // namespace

QQuickWebEngineProfile* criar_perfil(palco::AssetTable assets, JanelaShell& janelas, QQmlEngine& motor,
                                     QObject* dono) {
    auto* perfil = new QQuickWebEngineProfile(dono);
    perfil->setStorageName(QStringLiteral("prismotron"));
    perfil->setOffTheRecord(false);
    perfil->installUrlSchemeHandler(k_esquema, new EsquemaAssets(assets, perfil));
    injetar_ponte(perfil);

    // the profile's download signal names a type only QML knows: a small QML connection
    // hands each request on
    auto* contexto = new QQmlContext(&motor, perfil);
    contexto->setContextProperty(QStringLiteral("destino"), new DestinoDownloads(janelas, perfil));
    QQmlComponent componente(&motor, QUrl(QStringLiteral("qrc:/prismotron/downloads.qml")));
    QObject* ligacao = componente.create(contexto);
    if (!ligacao) qFatal("downloads.qml: %s", qPrintable(componente.errorString()));
    ligacao->setParent(perfil);
    ligacao->setProperty("target", QVariant::fromValue<QObject*>(perfil));
    return perfil;
}

}  // namespace shell

#include "perfil.moc"
