/*
 * Checks that the web engine's resource packs, fallback locale and helper process exist. Each
 * folder comes from the engine's override variable or from Qt's install paths. The first missing
 * file is reported together with the package that ships it.
 */
#include <shell/qt/engine_files.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <cstdlib>

namespace shell {

namespace {

// An empty variable falls back as if unset; a set one is decoded in the local 8-bit encoding.
QString folder(const char* variable, const QString& fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? QString::fromLocal8Bit(value) : fallback;
}

struct EngineFile {
    QString path;
    const char* package;
};

}  // namespace

std::optional<std::string> missing_engine_file() {
    const QString resources =
        folder("QTWEBENGINE_RESOURCES_PATH", QLibraryInfo::path(QLibraryInfo::DataPath) + "/resources");
    const QString locales =
        folder("QTWEBENGINE_LOCALES_PATH", QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtwebengine_locales");
    const char* process = std::getenv("QTWEBENGINE_PROCESS_PATH");
    // The files are checked in this order, so when several are missing only the first one listed
    // is named.
    const EngineFile files[] = {
        {resources + "/qtwebengine_resources.pak", "libqt6webengine6-data"},
        {resources + "/qtwebengine_resources_100p.pak", "libqt6webengine6-data"},
        // the engine falls back to this locale whatever the system's is
        {locales + "/en-US.pak", "libqt6webengine6-data"},
        {process && *process ? QString::fromLocal8Bit(process)
                             : QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess",
         "libqt6webenginecore6-bin"},
    };
    for (const auto& f : files)
        if (!QFileInfo(f.path).isFile())
            return "falta o arquivo do motor web " + f.path.toStdString() + " (vem no pacote " + f.package +
                   "; instale-o: sudo apt install " + f.package + ")";
    // All four files are present, so there is nothing to report.
    return std::nullopt;
}

}  // namespace shell
