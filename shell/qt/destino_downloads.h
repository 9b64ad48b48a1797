#pragma once
// Where the profile's downloads go: recordings and other web downloads land in the user's
// Downloads folder, or are refused when there is none.

#include <nucleo/window_shell.h>

#include <QObject>

namespace shell {

class DestinoDownloads : public QObject {
    Q_OBJECT
public:
    DestinoDownloads(nucleo::WindowShell& janelas, QObject* pai) : QObject(pai), janelas_(janelas) {}
    // `pedido` is the profile's download request, as QML hands it on.
    Q_INVOKABLE void receber(QObject* pedido);

private:
    nucleo::WindowShell& janelas_;
};

}  // namespace shell
