#pragma once

#include <QByteArray>

#include <functional>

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

    // One change: the watch number (-1 when the kernel's queue overflowed
    // and changes were lost), its IN_* bits, and the entry's name when a
    // watched folder reports one of its entries (empty for the watched file
    // or folder itself).
    using Change = std::function<void(int watch, unsigned int events, const QByteArray &name)>;

    // Takes every change that waits, handing each to `take` if given; true
    // when there was one.
    bool takeChanges(const Change &take = Change());

private:
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    int m_fd = -1;
};
