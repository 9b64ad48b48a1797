/*
 * Turns QML load errors into a message that names, for each module reported missing, the package
 * to install.
 */
#include <shell/qt/qml_failure.h>

#include <QRegularExpression>
#include <cctype>

namespace shell {

std::string qml_module_package(std::string_view module) {
    std::string package = "qml6-module-";
    // Each dot becomes a dash, and every other char is lower-cased through unsigned char; for
    // example, QtWebEngine gives qml6-module-qtwebengine.
    for (char c : module) package += c == '.' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return package;
}

std::string explain_qml_errors(std::string_view component, const QString& errors) {
    std::string text = std::string(component) + ": " + errors.trimmed().toStdString();
    static const QRegularExpression missing(QStringLiteral("module \"([A-Za-z0-9_.]+)\" is not installed"));
    QString seen;
    for (auto it = missing.globalMatch(errors); it.hasNext();) {
        const QString module = it.next().captured(1);
        // seen holds names wrapped in bars, such as |QtQuick|, so a module reported twice gets one
        // hint. The bars also keep |QtQuick| from matching inside |QtQuick.Controls|.
        if (seen.contains(QLatin1Char('|') + module + QLatin1Char('|'))) continue;
        seen += QLatin1Char('|') + module + QLatin1Char('|');
        text += "\n  o módulo QML " + module.toStdString() + " vem no pacote " +
                qml_module_package(module.toStdString()) + " (instale-o: sudo apt install " +
                qml_module_package(module.toStdString()) + ")";
    }
    return text;
}

}  // namespace shell
