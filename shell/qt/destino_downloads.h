#pragma once
// Where the profile's downloads go: recordings and other web downloads land in the user's
// Downloads folder, or are refused when there is none.

#include "comandos/janela_shell.h"

#include <QObject>

namespace shell {

class DestinoDownloads : public QObject {
    Q_OBJECT
public:
    DestinoDownloads(JanelaShell& janelas, QObject* pai) : QObject(pai), janelas_(janelas) {}
    // `pedido` is the profile's download request, as QML hands it on.
    Q_INVOKABLE void receber(QObject* pedido);

private:
    JanelaShell& janelas_;
};

}  // namespace shell
