// Build tool: compiles the windows' QML files as the program does and prints, one per line,
// each QML module the engine found on disk and the qmldir it read ("<module>\t<path>"), so the
// build can name the Debian packages that ship them. A module that is missing ends it with the
// component's errors and the package to install.

#include <shell/qt/qml_failure.h>

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <iostream>
#include <map>
#include <string>

namespace {

std::map<std::string, std::string> found;  // module -> qmldir

void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (!context.category || QLatin1String(context.category) != QLatin1String("qt.qml.import")) return;
    static const QRegularExpression located(
        QStringLiteral("locateLocalQmldir: (\\S+) module's qmldir found at \"([^\"]+)\""));
    const auto m = located.match(message);
    if (m.hasMatch()) found[m.captured(1).toStdString()] = m.captured(2).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.import.debug=true"));
    qInstallMessageHandler(collect);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        QQmlComponent component(&engine, QUrl::fromLocalFile(file));
        if (component.isError()) {
            std::cerr << shell::explain_qml_errors(file.toStdString(), component.errorString()) << std::endl;
            status = 1;
        }
    }
    for (const auto& [module, qmldir] : found) std::cout << module << '\t' << qmldir << '\n';
    return status;
}
