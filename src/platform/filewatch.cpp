/*
 * Wraps one non-blocking inotify descriptor; each method does nothing, or fails, when the
 * descriptor could not be made. takeChanges() drains the descriptor until a read no longer returns
 * data, walking the variable-length events in each buffer.
 */
#include "platform/filewatch.h"

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

FileWatch::FileWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FileWatch::~FileWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

int FileWatch::add(const QByteArray &path, unsigned int events)
{
    if (m_fd < 0)
        return -1;
    return inotify_add_watch(m_fd, path.constData(), events);
}

void FileWatch::remove(int watch)
{
    if (m_fd >= 0 && watch >= 0)
        inotify_rm_watch(m_fd, watch);
}

bool FileWatch::takeChanges(const Change &take)
{
    if (m_fd < 0)
        return false;
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            // Each record is a fixed header followed by len name bytes; the next record starts
            // after both.
            for (ssize_t at = 0; take && at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The name is padded with zeros to its length.
                take(event->wd, event->mask, event->len ? QByteArray(event->name) : QByteArray());
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Any other read error also ends the drain.
        return any; // EAGAIN: nothing more
    }
}
