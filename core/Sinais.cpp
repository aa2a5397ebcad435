/*
 * Turns SIGTERM into a call on the Qt event loop through a pipe: the handler sets a flag and
 * writes one byte, and a notifier on the read end drains the pipe and runs the callback. The pipe
 * and the notifier belong to the whole process, so a repeated EncerrarComSIGTERM keeps the pipe
 * and replaces the notifier. ReterSIGTERM blocks the signal until then.
 */
#include "core/Sinais.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace sinais {

namespace {

int g_tubo[2] = {-1, -1};
volatile sig_atomic_t g_pedido = 0;

// Only what is safe inside a signal handler: a flag, one byte into the pipe.
void aoSinal(int)
{
    g_pedido = 1;
    const int erro = errno;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_tubo[1], &c, 1);
    errno = erro;
}

QPointer<QSocketNotifier>& notificador()
{
    static QPointer<QSocketNotifier> n;
    return n;
}

sigset_t soSIGTERM()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    return s;
}

}

void ReterSIGTERM()
{
    const sigset_t s = soSIGTERM();
    ::pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

bool EncerramentoPedido() { return g_pedido != 0; }

void EncerrarComSIGTERM(QObject* contexto, std::function<void()> encerrar)
{
    if (g_tubo[0] < 0 && ::pipe2(g_tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
    delete notificador().data();
    auto* n = new QSocketNotifier(qintptr(g_tubo[0]), QSocketNotifier::Read, contexto);
    notificador() = n;
    QObject::connect(n, &QSocketNotifier::activated, n, [encerrar = std::move(encerrar)] {
        char lixo[32];
        // The read end does not block, so this loop ends once the pipe is empty, and several
        // signals waiting there make one call.
        while (::read(g_tubo[0], lixo, sizeof lixo) > 0) {}
        if (encerrar) encerrar();
    });
    struct sigaction sa = {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    // Unblocked last: a SIGTERM held since ReterSIGTERM arrives here and must find aoSinal
    // installed, not the default action, which kills the process.
    const sigset_t s = soSIGTERM();
    ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

}
