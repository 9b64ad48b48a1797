/*
 * Turns a file input's accept list into a chooser filter: one entry holding every matching glob
 * pattern, followed by the catch-all entry.
 */
#include <shell/qt/filtro_arquivos.h>

#include <QMimeDatabase>

namespace shell {

QString filtro_de_arquivos(const QStringList& aceitos) {
    QString todos = QStringLiteral("Todos os arquivos (*)");
    QStringList padroes;
    const QMimeDatabase tipos;
    for (const QString& bruto : aceitos) {
        const QString aceito = bruto.trimmed().toLower();
        if (aceito.isEmpty()) continue;
        if (aceito.startsWith('.')) {
            padroes << QLatin1Char('*') + aceito;
        } else if (aceito.endsWith(QLatin1String("/*"))) {  // a whole family: audio/*, image/*
            const QString familia = aceito.chopped(1);
            for (const QMimeType& tipo : tipos.allMimeTypes())
                if (tipo.name().startsWith(familia)) padroes << tipo.globPatterns();
        } else if (const QMimeType tipo = tipos.mimeTypeForName(aceito); tipo.isValid()) {
            padroes << tipo.globPatterns();
        }
    }
    padroes.removeDuplicates();
    // When nothing is recognised, for example only unknown types, the filter is the catch-all
    // entry alone.
    if (padroes.isEmpty()) return todos;
    return QStringLiteral("Arquivos aceitos (%1);;%2").arg(padroes.join(QLatin1Char(' ')), todos);
}

}  // namespace shell
