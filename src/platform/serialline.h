#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

// A serial line (an adapter, a built-in port, a pseudo-terminal) opened for
// this process's exclusive use: raw, 8 data bits, no parity, 1 stop bit, no
// flow control, read and written without blocking the event loop.
//
// Whether the line opens is decided on the device alone, never by a lock file
// in a folder that other accounts can write (where any of them could plant one
// that nobody else may remove): the open descriptor takes an flock (LOCK_EX),
// which every open of the same device node meets, and the line is put in
// exclusive mode (TIOCEXCL), which refuses any further open but root's. A
// device that another process holds either way does not open. close() ends the
// exclusive mode before the descriptor closes: a pseudo-terminal whose other
// end stays open would keep it after its holder has gone.
//
// The path is walked as PathTrust::Walk walks it, trusting this process's
// account: a device reached through a folder or a link that another account
// can change is not opened, and neither is anything but a terminal device.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    // Why the line did not open, or failed while open.
    enum class Failure {
        None,
        Untrusted,    // another account can change the way to it
        Missing,      // no such device
        NoAccess,     // this account may not open it
        Busy,         // another process has it in exclusive mode
        Locked,       // another process holds its flock
        NotATerminal, // not a terminal device
        Settings,     // its line settings were refused
        Broken,       // reading or writing failed, or the line was hung up
        Other,
    };

    explicit SerialLine(QObject *parent = nullptr);
    ~SerialLine() override;

    // Opens `name` (an absolute path, or a name below /dev) at `baud`;
    // false with failure() and errorString() set. An open line stays open.
    bool open(const QString &name, int baud);
    // Lets go of the line (nothing when none is open).
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }

    // Takes effect at once on an open line; false for a rate the line
    // refuses (the previous one stays).
    bool setBaudRate(int baud);
    int baudRate() const { return m_baud; }

    // Writes what the line takes now; the rest goes out as it can take it,
    // after anything still waiting. False when the line refused the bytes.
    bool write(const QByteArray &bytes);
    qint64 bytesToWrite() const { return m_pending.size(); }
    // Everything received since the last call.
    QByteArray readAll();

    Failure failure() const { return m_failure; }
    // The last failure in words ("there is no such device", ...).
    QString errorString() const { return m_error; }
    // errorString(), and for a device that another process holds or uses in
    // exclusive mode, which processes have it open, as far as this account
    // may look (their flock in /proc/locks, their open files in /proc).
    QString failureWithHolders() const;

    // A device name as a path: "ttyS0" is /dev/ttyS0.
    static QString devicePath(const QString &name);

    // Ends the exclusive mode of every open line when the process is ended by
    // SIGTERM, SIGINT or SIGHUP, for each of them that has no handler of its
    // own; the signal then ends the process as before.
    static void releaseAtTermination();

signals:
    // Bytes came; readAll() takes them.
    void readyRead();
    // Reading or writing failed or the line was hung up: it reads and writes
    // nothing more and waits to be closed.
    void failed();

private:
    Q_DISABLE_COPY(SerialLine)
    bool fail(Failure failure, const QString &text);
    bool applyLine(int fd, int baud);
    void onReadable();
    void onWritable();
    void lineBroke(const QString &text);

    int m_fd = -1;
    int m_baud = 2400;
    QSocketNotifier *m_reader = nullptr;
    QSocketNotifier *m_writer = nullptr;
    QByteArray m_received;
    QByteArray m_pending;
    Failure m_failure = Failure::None;
    QString m_error;
    // The device node of the last attempt (for the holders of a busy one).
    dev_t m_nodeFileSystem = 0;
    ino_t m_nodeInode = 0;
    dev_t m_nodeDevice = 0;
    bool m_nodeKnown = false;
};
