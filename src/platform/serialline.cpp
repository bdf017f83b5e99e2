// The line settings go through the kernel's termios2, which takes any rate
// (14400 has no B constant); <termios.h> must not be included here, its
// struct termios is another than the kernel's.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/serialline.h"

#include "platform/pathtrust.h"

#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What is read from the line at a time.
constexpr int ReadChunk = 512;
// What /proc/locks may hold that is read for the holders of a device.
constexpr qint64 MaxLocksSize = 4 << 20;
// Holders named in one message.
constexpr int MaxHoldersNamed = 4;

// The open lines whose exclusive mode ends when a termination signal ends
// the process (the handler may use nothing but these and system calls).
constexpr int MaxReleased = 8;
std::atomic<int> releasedLines[MaxReleased] = {{-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}};
const int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void registerLine(int fd)
{
    for (std::atomic<int> &slot : releasedLines) {
        int none = -1;
        if (slot.compare_exchange_strong(none, fd))
            return;
    }
}

void unregisterLine(int fd)
{
    for (std::atomic<int> &slot : releasedLines) {
        int expected = fd;
        if (slot.compare_exchange_strong(expected, -1))
            return;
    }
}

void releaseLinesAndEnd(int signal)
{
    const int saved = errno;
    for (std::atomic<int> &slot : releasedLines) {
        const int fd = slot.load();
        if (fd >= 0)
            ::ioctl(fd, TIOCNXCL);
    }
    errno = saved;
    // SA_RESETHAND gave the signal its default action back.
    ::raise(signal);
}

// "process 123 "minicom"": the name is the one the process gave itself,
// shown for the reader only.
QString processText(const QByteArray &pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = QString::fromLocal8Bit(comm.read(64)).trimmed();
    for (QChar &c : name) {
        if (!c.isPrint() || c == QLatin1Char('"'))
            c = QLatin1Char('?'); // no line breaks or quotes of its choice in a log line
    }
    return name.isEmpty() ? QStringLiteral("process %1").arg(QString::fromLatin1(pid))
                          : QStringLiteral("process %1 \"%2\"").arg(QString::fromLatin1(pid), name);
}

// The processes whose flock is on the node (st_dev, st_ino of the node).
QList<QByteArray> flockHolders(dev_t fileSystem, ino_t inode)
{
    QList<QByteArray> pids;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return pids;
    // "1: FLOCK  ADVISORY  WRITE 4711 00:19:12 0 EOF"; waiters read "1: -> FLOCK ...".
    const QByteArray wanted = QByteArray::number(major(fileSystem), 16).rightJustified(2, '0') + ':'
                              + QByteArray::number(minor(fileSystem), 16).rightJustified(2, '0') + ':'
                              + QByteArray::number(quint64(inode));
    const QList<QByteArray> lines = locks.read(MaxLocksSize).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(5) == wanted && !pids.contains(fields.at(4)))
            pids << fields.at(4);
    }
    return pids;
}

// The processes that have the device open, as far as this account may look
// at their open files.
QList<QByteArray> openHolders(dev_t device)
{
    QList<QByteArray> pids;
    const QByteArray self = QByteArray::number(::getpid());
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent *process = ::readdir(proc)) {
        const QByteArray pid(process->d_name);
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QByteArray folder = "/proc/" + pid + "/fd";
        DIR *fds = ::opendir(folder.constData());
        if (!fds)
            continue; // another account's process, or gone
        while (const dirent *fd = ::readdir(fds)) {
            struct stat status;
            if (fd->d_name[0] != '.' && ::fstatat(dirfd(fds), fd->d_name, &status, 0) == 0
                && S_ISCHR(status.st_mode) && status.st_rdev == device) {
                pids << pid;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return pids;
}

// The code of a standard rate (what the kernel, and whoever reads the line's
// settings with the C library, knows by name); BOTHER for any other.
tcflag_t speedCode(int baud)
{
    static const struct
    {
        int baud;
        tcflag_t code;
    } codes[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto &entry : codes) {
        if (entry.baud == baud)
            return entry.code;
    }
    return BOTHER;
}

} // namespace

SerialLine::SerialLine(QObject *parent) : QObject(parent)
{
}

SerialLine::~SerialLine()
{
    close();
}

QString SerialLine::devicePath(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

bool SerialLine::fail(Failure failure, const QString &text)
{
    m_failure = failure;
    m_error = text;
    return false;
}

bool SerialLine::open(const QString &name, int baud)
{
    if (m_fd >= 0)
        return true;
    m_nodeKnown = false;
    if (name.isEmpty())
        return fail(Failure::Missing, QStringLiteral("no device is named"));

    PathTrust::Walk walk({::geteuid()});
    if (!walk.walkTo(devicePath(name))) {
        switch (walk.problem()) {
        case PathTrust::Walk::Problem::Failed:
            if (walk.error() == ENOENT)
                return fail(Failure::Missing, QStringLiteral("there is no such device"));
            return fail(Failure::Other, walk.problemText());
        case PathTrust::Walk::Problem::FolderUnopened:
            return fail(walk.error() == EACCES ? Failure::NoAccess : Failure::Other, walk.problemText());
        default:
            return fail(Failure::Untrusted,
                        QStringLiteral("another account can change the way to it: ") + walk.problemText());
        }
    }
    const struct stat &node = walk.entry();
    if (walk.name().isEmpty() || !S_ISCHR(node.st_mode))
        return fail(Failure::NotATerminal, QStringLiteral("it is not a serial line"));
    m_nodeFileSystem = node.st_dev;
    m_nodeInode = node.st_ino;
    m_nodeDevice = node.st_rdev;
    m_nodeKnown = true;

    const int fd = ::openat(walk.folder(), walk.name().constData(),
                            O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return fail(Failure::Missing, QStringLiteral("there is no such device (%1)").arg(qt_error_string(error)));
        case EACCES:
        case EPERM:
            return fail(Failure::NoAccess,
                        QStringLiteral("this account may not open it (it belongs to user %1, group %2, mode %3)")
                            .arg(node.st_uid)
                            .arg(node.st_gid)
                            .arg(node.st_mode & 07777, 4, 8, QLatin1Char('0')));
        case EBUSY:
            return fail(Failure::Busy, QStringLiteral("another program uses it in exclusive mode"));
        default:
            return fail(Failure::Other, qt_error_string(error));
        }
    }
    struct stat opened;
    termios2 probe;
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != node.st_rdev
        || ::ioctl(fd, TCGETS2, &probe) != 0) {
        ::close(fd);
        return fail(Failure::NotATerminal, QStringLiteral("it is not a serial line"));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return fail(Failure::Locked, QStringLiteral("another program holds it"));
        return fail(Failure::Other, QStringLiteral("it cannot be locked: %1").arg(qt_error_string(error)));
    }
    if (::ioctl(fd, TIOCEXCL) != 0 || !applyLine(fd, baud)) {
        const int error = errno;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return fail(Failure::Settings, QStringLiteral("its line settings were refused: %1").arg(qt_error_string(error)));
    }
    m_fd = fd;
    m_baud = baud;
    m_failure = Failure::None;
    m_error.clear();
    m_received.clear();
    m_pending.clear();
    registerLine(fd);
    m_reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_reader, &QSocketNotifier::activated, this, &SerialLine::onReadable);
    m_writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writer->setEnabled(false);
    connect(m_writer, &QSocketNotifier::activated, this, &SerialLine::onWritable);
    return true;
}

bool SerialLine::applyLine(int fd, int baud)
{
    termios2 line;
    if (baud <= 0 || ::ioctl(fd, TCGETS2, &line) != 0)
        return false;
    // Raw: no translation of bytes, no echo, no signals, no line editing.
    line.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY
                              | INPCK | IGNPAR);
    line.c_oflag &= ~tcflag_t(OPOST);
    line.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8N1, no hardware flow control, the modem lines ignored, the receiver on.
    line.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= CS8 | CREAD | CLOCAL | speedCode(baud) | (speedCode(baud) << IBSHIFT);
    line.c_ispeed = speed_t(baud);
    line.c_ospeed = speed_t(baud);
    // A read returns what has come, and with nothing there fails with
    // EAGAIN (the descriptor does not block): a read of 0 bytes is the end
    // of the line (hung up).
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    return ::ioctl(fd, TCSETS2, &line) == 0;
}

bool SerialLine::setBaudRate(int baud)
{
    if (m_fd >= 0 && !applyLine(m_fd, baud)) {
        m_error = QStringLiteral("the rate %1 was refused: %2").arg(baud).arg(qt_error_string(errno));
        return false;
    }
    if (baud <= 0)
        return false;
    m_baud = baud;
    return true;
}

void SerialLine::close()
{
    if (m_fd < 0)
        return;
    // The notifiers go first: a descriptor closed under them would be
    // watched after its number is given to another file. Deleted later, as
    // this may run inside their own notification.
    for (QSocketNotifier *notifier : {m_reader, m_writer}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_reader = m_writer = nullptr;
    unregisterLine(m_fd);
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd); // and with it the flock
    m_fd = -1;
    m_pending.clear();
}

bool SerialLine::write(const QByteArray &bytes)
{
    if (m_fd < 0 || m_failure == Failure::Broken)
        return false;
    qint64 written = 0;
    if (m_pending.isEmpty()) {
        ssize_t n;
        do {
            n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN) {
            m_failure = Failure::Broken;
            m_error = QStringLiteral("writing failed: %1").arg(qt_error_string(errno));
            return false;
        }
        written = qMax<qint64>(n, 0);
    }
    if (written < bytes.size()) {
        m_pending.append(bytes.constData() + written, int(bytes.size() - written));
        m_writer->setEnabled(true);
    }
    return true;
}

void SerialLine::onWritable()
{
    ssize_t n;
    do {
        n = ::write(m_fd, m_pending.constData(), size_t(m_pending.size()));
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN) {
        lineBroke(QStringLiteral("writing failed: %1").arg(qt_error_string(errno)));
        return;
    }
    m_pending.remove(0, int(qMax<ssize_t>(n, 0)));
    if (m_pending.isEmpty())
        m_writer->setEnabled(false);
}

void SerialLine::onReadable()
{
    char chunk[ReadChunk];
    QString broke;
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_received.append(chunk, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            broke = QStringLiteral("the line was hung up");
        else if (errno != EAGAIN)
            broke = QStringLiteral("reading failed: %1").arg(qt_error_string(errno));
        break;
    }
    // Read first, told after: the bytes that came before the end still count.
    if (!broke.isEmpty()) {
        // A hung-up line stays readable: it would be reported again and again.
        m_reader->setEnabled(false);
    }
    if (!m_received.isEmpty())
        emit readyRead();
    // The reader may have closed the line meanwhile.
    if (!broke.isEmpty() && m_fd >= 0)
        lineBroke(broke);
}

void SerialLine::lineBroke(const QString &text)
{
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    m_failure = Failure::Broken;
    m_error = text;
    emit failed();
}

QByteArray SerialLine::readAll()
{
    return std::exchange(m_received, QByteArray());
}

QString SerialLine::failureWithHolders() const
{
    if ((m_failure != Failure::Busy && m_failure != Failure::Locked) || !m_nodeKnown)
        return m_error;
    QList<QByteArray> pids = flockHolders(m_nodeFileSystem, m_nodeInode);
    const bool locked = !pids.isEmpty();
    if (!locked)
        pids = openHolders(m_nodeDevice);
    if (pids.isEmpty())
        return m_error + QStringLiteral(" (no process that this account may look at has it open)");
    QStringList names;
    for (const QByteArray &pid : qAsConst(pids).mid(0, MaxHoldersNamed))
        names << processText(pid);
    if (pids.size() > MaxHoldersNamed)
        names << QStringLiteral("%1 more").arg(pids.size() - MaxHoldersNamed);
    return m_error + (locked ? QStringLiteral(": held by ") : QStringLiteral(": open in ")) + names.join(QStringLiteral(", "));
}

void SerialLine::releaseAtTermination()
{
    for (int signal : TerminationSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
            || (current.sa_flags & SA_SIGINFO))
            continue; // the program handles it, or ignores it
        struct sigaction action = {};
        action.sa_handler = releaseLinesAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}
