#pragma once

#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Something other than a regular file where a reader expects one, as a user
// or another program could leave it: a FIFO without a writer, a link to
// /dev/zero, or a device node that reads as /dev/zero (root only).
namespace StrayFile {

enum Kind { Fifo, LinkToZero, ZeroDevice };

// False when it cannot be made here (a device node needs root).
inline bool plant(const QString &path, Kind kind)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    switch (kind) {
    case Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case LinkToZero:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case ZeroDevice:
        return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    }
    return false;
}

// The column "kind" (an int) with a row for each kind, for a reader's table.
inline void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("FIFO without a writer") << int(Fifo);
    QTest::newRow("link to /dev/zero") << int(LinkToZero);
    QTest::newRow("device node") << int(ZeroDevice);
}

// The warning's end for each kind.
inline QString refusal(Kind kind)
{
    switch (kind) {
    case Fifo:
        return QStringLiteral("it is a FIFO");
    case LinkToZero:
        return QStringLiteral("it is a link");
    case ZeroDevice:
        return QStringLiteral("it is a device");
    }
    return QString();
}

// While it lives, opens the FIFO at path for reading and writing now and then
// (which never waits) and closes it again: a reader that waits in open() for
// a writer gets on and finds the FIFO empty, so a test of such a reader ends
// (and fails on its time) instead of hanging.
class FifoRescue
{
public:
    explicit FifoRescue(const QString &path) : m_path(QFile::encodeName(path)), m_thread([this] { run(); }) {}
    ~FifoRescue()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoRescue(const FifoRescue &) = delete;
    FifoRescue &operator=(const FifoRescue &) = delete;

private:
    void run()
    {
        using namespace std::chrono;
        for (auto next = steady_clock::now() + seconds(2); !m_stop; std::this_thread::sleep_for(milliseconds(20))) {
            if (steady_clock::now() < next)
                continue;
            struct stat status;
            if (::lstat(m_path.constData(), &status) == 0 && S_ISFIFO(status.st_mode)) {
                const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            next = steady_clock::now() + milliseconds(500);
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace StrayFile
