// The web view of one window. The window (C++, `janela`) answers what the page asks for:
// permissions, new windows, full screen, closing. The profile, the bridge's channel and the
// address are set from C++ before the page loads.
import QtQuick
import QtWebChannel
import QtWebEngine

WebEngineView {
    id: vista
    anchors.fill: parent
    focus: true  // keys reach the page as soon as its window is active, no click first
    profile: perfil
    webChannel: WebChannel {}
    backgroundColor: "black"

    settings.fullScreenSupportEnabled: true
    settings.playbackRequiresUserGesture: false
    settings.localStorageEnabled: true
    settings.screenCaptureEnabled: true

    onFeaturePermissionRequested: (origem, recurso) => {
        const midia = recurso === WebEngineView.MediaAudioCapture
            || recurso === WebEngineView.MediaVideoCapture
            || recurso === WebEngineView.MediaAudioVideoCapture;
        vista.grantFeaturePermission(origem, recurso, janela.permitir(origem, midia));
    }
    // never opened here: the address goes to the system's opener (when its scheme may)
    onNewWindowRequested: (pedido) => janela.novaJanela(pedido.requestedUrl)
    onFullScreenRequested: (pedido) => {
        pedido.accept();
        janela.telaCheiaPedida(pedido.toggleOn);
    }
    // the page's question before it goes ("beforeunload", a take recording) and its alerts are
    // the window's own dialogs; the engine's other dialogs keep their default
    onJavaScriptDialogRequested: (pedido) => {
        if (pedido.type === JavaScriptDialogRequest.DialogTypeBeforeUnload) {
            pedido.accepted = true;
            if (janela.confirmarSaida()) pedido.dialogAccept();
            else pedido.dialogReject();
        } else if (pedido.type === JavaScriptDialogRequest.DialogTypeAlert) {
            pedido.accepted = true;
            janela.avisar(pedido.message);
            pedido.dialogAccept();
        }
    }
    // file, colour and tooltip UI are the window's own widgets, as in any desktop program
    onFileDialogRequested: (pedido) => {
        pedido.accepted = true;
        const arquivos = janela.escolherArquivos(pedido.mode, pedido.acceptedMimeTypes, pedido.defaultFileName);
        if (arquivos.length > 0) pedido.dialogAccept(arquivos);
        else pedido.dialogReject();
    }
    onColorDialogRequested: (pedido) => {
        pedido.accepted = true;
        const cor = janela.escolherCor(pedido.color);
        if (cor !== "") pedido.dialogAccept(cor);
        else pedido.dialogReject();
    }
    onTooltipRequested: (pedido) => {
        pedido.accepted = true;
        janela.dica(pedido.type === TooltipRequest.Show ? pedido.text : "");
    }
    onWindowCloseRequested: janela.paginaConcordou()
    onRenderProcessTerminated: janela.paginaSumiu()

    function sairDaTelaCheia() { vista.triggerWebAction(WebEngineView.ExitFullScreen) }
    function pedirFechamento() { vista.triggerWebAction(WebEngineView.RequestClose) }
}
