#include "qt/perfil.h"

#include "qt/esquema_assets.h"

#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace shell {

namespace {

QString ler_recurso(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) qFatal("recurso ausente: %s", qPrintable(caminho));
    return QString::fromUtf8(f.readAll());
}

void injetar_ponte(QWebEngineProfile* perfil) {
    QWebEngineScript script;
    script.setName(QStringLiteral("ponte-prismotron"));
    script.setSourceCode(ler_recurso(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + "\n" +
                         ler_recurso(QStringLiteral(":/prismotron/ponte.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    perfil->scripts()->insert(script);
}

}  // namespace

QWebEngineProfile* criar_perfil(palco::AssetTable assets, JanelaShell& janelas, QObject* dono) {
    auto* perfil = new QWebEngineProfile(QStringLiteral("prismotron"), dono);
    perfil->installUrlSchemeHandler(k_esquema, new EsquemaAssets(assets, perfil));
    injetar_ponte(perfil);

    auto* ajustes = perfil->settings();
    ajustes->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    ajustes->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    ajustes->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    ajustes->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);

    // Recordings and other web downloads land in the user's Downloads folder.
    QObject::connect(perfil, &QWebEngineProfile::downloadRequested, perfil,
                     [&janelas](QWebEngineDownloadRequest* pedido) {
                         auto pasta = janelas.pasta_downloads();
                         if (!pasta.ok()) {
                             pedido->cancel();
                             return;
                         }
                         pedido->setDownloadDirectory(QString::fromStdString(pasta.valor().string()));
                         pedido->accept();
                     });
    return perfil;
}

}  // namespace shell
