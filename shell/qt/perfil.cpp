/*
 * Builds the shared web profile: named persistent storage, the asset scheme handler, a bridge
 * script injected at document creation, and an object created from downloads.qml, bound through
 * its target property, that forwards download requests to a DestinoDownloads. A missing resource
 * or a QML error is thrown as ComponentFailure.
 */
#include <shell/qt/perfil.h>

#include <shell/qt/destino_downloads.h>
#include <shell/qt/esquema_assets.h>
#include <shell/qt/qml_failure.h>

#include <QtWebEngineQuick/qquickwebengineprofile.h>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWebEngineScript>

namespace shell {

namespace {

// Reads a Qt resource as UTF-8. A missing resource throws, because the bridge script cannot be
// assembled without it.
QString ler_recurso(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) throw ComponentFailure("recurso ausente: " + caminho.toStdString());
    return QString::fromUtf8(f.readAll());
}

void injetar_ponte(QQuickWebEngineProfile* perfil) {
    QWebEngineScript script;
    script.setName(QStringLiteral("ponte-prismotron"));
    // The web channel library comes first because ponte.js runs after it in the same script. The
    // newline keeps the last line of one file apart from the first line of the next.
    script.setSourceCode(ler_recurso(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + "\n" +
                         ler_recurso(QStringLiteral(":/prismotron/ponte.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // The script runs in the main frame only, in the page's own JavaScript world, as soon as the
    // document is created.
    script.setRunsOnSubFrames(false);
    // The Quick profile exposes its script collection only as a QObject property, so insert is
    // called through the meta-object. A missing collection or a failed call throws.
    auto* scripts = perfil->property("userScripts").value<QObject*>();
    if (!scripts || !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script)))
        throw ComponentFailure("não foi possível instalar a ponte no perfil");
}

}  // namespace

QQuickWebEngineProfile* criar_perfil(nucleo::AssetTable assets, nucleo::WindowShell& janelas, QQmlEngine& motor,
                                     QObject* dono) {
    auto* perfil = new QQuickWebEngineProfile(dono);
    perfil->setStorageName(QStringLiteral("prismotron"));
    perfil->setOffTheRecord(false);
    perfil->installUrlSchemeHandler(k_esquema, new EsquemaAssets(assets, perfil));
    injetar_ponte(perfil);

    // the profile's download signal names a type only QML knows: a small QML connection
    // hands each request on
    auto* contexto = new QQmlContext(&motor, perfil);
    // The context, the download destination and the created object are all parented to the
    // profile, so they go when the profile goes.
    contexto->setContextProperty(QStringLiteral("destino"), new DestinoDownloads(janelas, perfil));
    QQmlComponent componente(&motor, QUrl(QStringLiteral("qrc:/prismotron/downloads.qml")));
    QObject* ligacao = componente.create(contexto);
    if (!ligacao) throw ComponentFailure(explain_qml_errors("downloads.qml", componente.errorString()));
    ligacao->setParent(perfil);
    // target is set after creation, pointing the QML object at this profile's download signal.
    ligacao->setProperty("target", QVariant::fromValue<QObject*>(perfil));
    return perfil;
}

}  // namespace shell
