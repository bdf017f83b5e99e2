/*
 * Turns SIGTERM and SIGINT into stopRequested on the event loop: the handler writes a byte into a
 * non-blocking pipe, whose read end a socket notifier watches. Repeated install() calls reuse the
 * pipe and notifier.
 */
#include "platform/stopsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // The write can change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe means a stop is already pending.
    [[maybe_unused]] ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
}

StopSignals::~StopSignals() = default;

bool StopSignals::install()
{
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0)
        return false;
    if (!m_notifier) {
        m_notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char buffer[16];
            // Drains every pending byte, so signals that came together give one emit; the
            // non-blocking read ends the loop when the pipe is empty.
            while (::read(stopPipe[0], buffer, sizeof buffer) > 0) {
            }
            emit stopRequested();
        });
    }
    return true;
}
