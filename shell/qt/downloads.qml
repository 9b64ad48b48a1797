// Every download of the shared profile goes to `destino`, which places it or refuses it.
import QtQuick

Connections {
    function onDownloadRequested(pedido) { destino.receber(pedido) }
}
