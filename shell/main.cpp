// PRISMOTRON: the desk window, the projection window and the native commands behind them.

#include <midi/midi_commands.h>
#include <midi/rtmidi_source.h>
#include <nucleo/command_table.h>
#include <palco/comandos_palco.h>
#include <shell/alocador.h>
#include <shell/comandos_shell.h>
#include <shell/estado.h>
#include <shell/gravacoes.h>
#include <shell/linha_de_comando.h>
#include <shell/mesa.h>
#include <shell/qt/aplicacao_qt.h>
#include <shell/qt/display_platform.h>
#include <shell/qt/engine_files.h>
#include <shell/qt/esquema_assets.h>
#include <shell/qt/qml_failure.h>
#include <shell/qt/qt_window_shell.h>
#include <shell/qt/sinais.h>

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QApplication>
#include <QThreadPool>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    shell::fixar_limiar_do_alocador();
    if (auto codigo = shell::responder_opcoes_informativas(argc, argv, std::cout)) return *codigo;
    // "--sem-janela": the stage server alone, without windows, until SIGINT or SIGTERM.
    const bool sem_janela = shell::tem_opcao(argc, argv, "--sem-janela");
    sigset_t fim;
    if (sem_janela) {
        // blocked before the server's threads start, so they inherit the mask and the signal
        // waits for sigwait below
        sigemptyset(&fim);
        sigaddset(&fim, SIGINT);
        sigaddset(&fim, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &fim, nullptr);
    }

    shell::Estado estado;
    // The stage server comes up before any window; it prints the phone address or its failure.
    estado.palco = palco::subir_palco();
    if (sem_janela) {
        int sinal = 0;
        sigwait(&fim, &sinal);
        estado.palco.reset();
        return 0;
    }

    nucleo::CommandTable tabela;
    shell::registrar_comandos_shell(tabela);
    palco::registrar_comandos_palco(tabela, estado.palco.get(), shell::tem_opcao(argc, argv, "--verboso"));
    audio_app::register_audio_commands(tabela, estado.captura);
    estado.midi = std::make_unique<midi::MidiService>(std::make_unique<midi::RtMidiSource>());
    midi::register_midi_commands(tabela, estado.midi.get());

    shell::preparar_ambiente_do_motor();
    // a missing engine file or QML module ends the start with a message naming it and its
    // package, never an abort deep inside the engine
    if (auto falta = shell::missing_engine_file()) {
        std::cerr << "erro ao subir o PRISMOTRON: " << *falta << std::endl;
        return 1;
    }
    const shell::DisplayChoice tela = shell::choose_display_platform();
    if (tela.error) {
        std::cerr << "erro ao subir o PRISMOTRON: " << *tela.error << std::endl;
        return 1;
    }
    if (!tela.log_line.empty()) std::cerr << tela.log_line << std::endl;
    shell::registrar_esquema();
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);  // widgets for the windows' dialogs
    QApplication::setApplicationName(QStringLiteral("prismotron"));
    QApplication::setApplicationVersion(QStringLiteral(PRISMOTRON_VERSAO));
    std::unique_ptr<shell::QtWindowShell> janelas;
    try {
        janelas = std::make_unique<shell::QtWindowShell>(tabela, nucleo::web_assets());
    } catch (const shell::ComponentFailure& e) {
        std::cerr << "erro ao subir o PRISMOTRON: " << e.what() << std::endl;
        return 1;
    }
    shell::encerrar_com_sinais([j = janelas.get()] { j->encerrar(); });
    if (nucleo::MaybeError erro = janelas->create(shell::opcoes_mesa())) {
        std::cerr << "erro ao subir o PRISMOTRON: " << *erro << std::endl;
        return 1;
    }

    // Setup: the stage server may now emit palco:estado to the pages.
    if (estado.palco) estado.palco->entregar_aplicacao(janelas.get());
    // MIDI reaches the pages as midi:entradas and midi:mensagens.
    estado.midi->start(
        [j = janelas.get()](const std::string& evento, const std::string& json) { j->emit_event(evento, json); },
        [](std::function<void()> tarefa) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(tarefa), Qt::QueuedConnection);
        });
    // The title is set again whatever the configuration said; errors are ignored.
    (void)janelas->set_title(shell::k_label_mesa, shell::k_titulo_mesa);

    int codigo = app.exec();
    // Quitting: window work is refused from here on, so the asynchronous commands still on the
    // pool finish (none waits for a GUI thread that no longer runs) and the pool is drained
    // before the windows they hold go.
    janelas->encerrar();
    // a command that asked the GUI thread for window work just before is answered by these
    // events (with the refusal), so the wait ends
    while (!QThreadPool::globalInstance()->waitForDone(20)) QCoreApplication::processEvents();
    // a take the desk left running (closed mid-take) keeps what reached the disk, under a take's name
    for (const auto& caminho : shell::concluir_gravacoes_abertas())
        std::cerr << "[gravar] gravação interrompida guardada em " << caminho.string() << std::endl;
    estado.palco.reset();  // the server stops before the windows it emits to
    estado.midi.reset();
    janelas.reset();
    return codigo;
}
