/*
 * Turns process signals into a Qt signal through a socket pair: the handler writes to one end, and
 * the notifier on the other wakes the event loop for takeSignals(). The written end is a file-wide
 * variable because the handler gets no object pointer.
 */
#include "app/QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array quitSignalNumbers{SIGTERM, SIGINT, SIGHUP};

// The handler's end of the socket pair; the notifier reads the other.
int quitSignalledEnd = -1;

void noteQuitSignal(int)
{
    // The handler can interrupt code between a failed call and its errno check, so the value must
    // survive write().
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitSignalledEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    // Non-blocking matters at both ends: the handler cannot hang on a full buffer, and the read
    // loop stops once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    quitSignalledEnd = ends[0];
    m_notifier = new QSocketNotifier(ends[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::takeSignals);
    struct sigaction action = {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignalNumbers)
        sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // The default actions return before the ends close, so no later signal writes to a closed
    // descriptor.
    for (const int number : quitSignalNumbers)
        std::signal(number, SIG_DFL);
    ::close(int(m_notifier->socket()));
    ::close(quitSignalledEnd);
    quitSignalledEnd = -1;
}

void QuitSignals::takeSignals()
{
    char bytes[16];
    while (::read(int(m_notifier->socket()), bytes, sizeof bytes) > 0) {
    }
    emit quitRequested();
}

#include "moc_QuitSignals.cpp"
