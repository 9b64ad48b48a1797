/*
 * Turns SIGINT and SIGTERM into one byte on a pipe; a socket notifier reads it on the GUI thread,
 * where `antes` runs and the event loop is asked to quit.
 */
#include <shell/qt/sinais.h>

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace shell {

namespace {

int g_pipe[2] = {-1, -1};

void ao_sinal(int) {
    const char c = 1;
    (void)!::write(g_pipe[1], &c, 1);  // only async-signal-safe work here
}

}  // namespace

void encerrar_com_sinais(std::function<void()> antes) {
    // If the pipe cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* aviso = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(aviso, &QSocketNotifier::activated, [antes = std::move(antes)] {
        char c;
        while (::read(g_pipe[0], &c, 1) > 0) {
        }
        antes();
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = ao_sinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace shell
