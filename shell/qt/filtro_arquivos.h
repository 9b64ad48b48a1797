#pragma once
// The file chooser's filter for what a page's file input accepts ("audio/*", "image/png",
// ".json"): one entry with every matching pattern, then everything.

#include <QString>
#include <QStringList>

namespace shell {

QString filtro_de_arquivos(const QStringList& aceitos);

}  // namespace shell
