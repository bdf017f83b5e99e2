#include "platform/processendwatch.h"

#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

ProcessEndWatch::ProcessEndWatch(QObject *parent) : QObject(parent) {}

ProcessEndWatch::~ProcessEndWatch()
{
    stop();
}

bool ProcessEndWatch::watch(qint64 pid)
{
    stop();
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    // Through the system call: the C library's header declares it without C
    // linkage for C++.
    m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
    if (m_fd < 0)
        return false;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        // Readable for good once the process has ended: told once.
        stop();
        emit ended();
    });
    return true;
}

void ProcessEndWatch::stop()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
