#pragma once

#include <QByteArray>

// A set of inotify watches behind one descriptor that is readable while
// changes wait to be taken. Without inotify (or past the system's limit of
// watches) add() fails, and the owner compares what it watches by itself.
class FileWatch
{
public:
    FileWatch();
    ~FileWatch();

    // Whether the kernel gave an inotify descriptor.
    bool isValid() const { return m_fd >= 0; }
    // Readable while changes wait; -1 when not valid.
    int descriptor() const { return m_fd; }

    // Watches `path` (a folder reports its entries too) for `events` (IN_*
    // bits, replacing those of a path watched already). The watch number,
    // the same for a path watched already, or -1 (errno tells why).
    int add(const QByteArray &path, unsigned int events);
    void remove(int watch);

    // Takes every change that waits; true when there was one.
    bool takeChanges();

private:
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    int m_fd = -1;
};
