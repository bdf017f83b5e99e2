// A serial line of our own on a pseudo-terminal: raw 8N1 at the rate asked
// for, bytes both ways, exclusive use by flock and exclusive mode that ends
// when the line is closed (while the pseudo-terminal's other end stays open),
// the holder named, a hang-up told once, and the paths and files it refuses.
#include "common/testsupport.h"

#include "platform/serialline.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The kernel's code of a rate given in numbers, not by name (BOTHER of its
// own headers, which cannot be included beside <termios.h>).
constexpr int OtherRate = 0010000;

// A pseudo-terminal whose master end this process keeps, as the UPS
// simulator keeps its own.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString path;

    Pty()
    {
        char name[64];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

// Whether another account (nobody) can open `path` now.
bool nobodyOpens(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("setpriv"),
                {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "/usr/bin/python3", "-c",
                 "import os, sys; os.close(os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK))", path});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

class TestSerialLine : public QObject
{
    Q_OBJECT
private slots:
    void rawLineAtTheRateAskedFor_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("speed"); // what the C library reads back
        QTest::newRow("2400") << 2400 << int(B2400);
        QTest::newRow("4800") << 4800 << int(B4800);
        QTest::newRow("38400") << 38400 << int(B38400);
        QTest::newRow("14400, no standard rate") << 14400 << OtherRate;
    }
    void rawLineAtTheRateAskedFor()
    {
        QFETCH(int, baud);
        QFETCH(int, speed);
        Pty pty;
        QVERIFY(!pty.path.isEmpty());
        SerialLine line;
        QVERIFY2(line.open(pty.path, 4800), qPrintable(line.errorString()));
        QVERIFY(line.setBaudRate(baud));
        termios settings;
        QCOMPARE(tcgetattr(line.handle(), &settings), 0);
        QCOMPARE(int(cfgetospeed(&settings)), speed);
        QCOMPARE(settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
        QCOMPARE(settings.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), tcflag_t(0));
        QCOMPARE(settings.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
        QCOMPARE(settings.c_oflag & OPOST, tcflag_t(0));
        QVERIFY(fcntl(line.handle(), F_GETFD) & FD_CLOEXEC);
    }

    void bytesBothWays()
    {
        Pty pty;
        SerialLine line;
        QVERIFY2(line.open(pty.path, 2400), qPrintable(line.errorString()));
        QSignalSpy ready(&line, &SerialLine::readyRead);
        QVERIFY(line.write("Q1\r"));
        QCOMPARE(line.bytesToWrite(), 0);
        char buffer[16] = {};
        QCOMPARE(::read(pty.master, buffer, sizeof buffer), ssize_t(3)); // written at once, whole
        QCOMPARE(QByteArray(buffer, 3), QByteArray("Q1\r"));
        QCOMPARE(::write(pty.master, "(230.0 50.0\r", 12), ssize_t(12));
        QTRY_VERIFY(ready.count() >= 1);
        QCOMPARE(line.readAll(), QByteArray("(230.0 50.0\r"));
        QCOMPARE(line.readAll(), QByteArray());
    }

    // Another open of the line: refused to this process by the flock (root
    // passes the exclusive mode), naming the holder, and to another account
    // by the exclusive mode, which close() ends although the pseudo-terminal's
    // master stays open.
    void exclusiveUntilClosed()
    {
        if (::geteuid() != 0)
            QSKIP("needs root: another account through setpriv");
        Pty pty;
        QCOMPARE(::chmod(QFile::encodeName(pty.path).constData(), 0666), 0);
        QVERIFY(nobodyOpens(pty.path));
        SerialLine line;
        QVERIFY2(line.open(pty.path, 2400), qPrintable(line.errorString()));

        SerialLine second;
        QVERIFY(!second.open(pty.path, 2400));
        QCOMPARE(second.failure(), SerialLine::Failure::Locked);
        QCOMPARE(second.errorString(), QStringLiteral("another program holds it"));
        QVERIFY2(second.failureWithHolders().contains(QStringLiteral("held by process %1").arg(::getpid())),
                 qPrintable(second.failureWithHolders()));
        QVERIFY(!nobodyOpens(pty.path));

        line.close();
        QVERIFY(nobodyOpens(pty.path));
        QVERIFY2(second.open(pty.path, 2400), qPrintable(second.errorString()));
    }

    // The master end closes: failed() once, and the line reads nothing more
    // (a hung-up line would otherwise be reported again and again).
    void hangUpIsToldOnce()
    {
        auto pty = std::make_unique<Pty>();
        const QString path = pty->path;
        SerialLine line;
        QVERIFY2(line.open(path, 2400), qPrintable(line.errorString()));
        QSignalSpy failed(&line, &SerialLine::failed);
        pty.reset();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(line.failure(), SerialLine::Failure::Broken);
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!line.write("Q1\r"));
        line.close();
        QVERIFY(!line.isOpen());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << int(SerialLine::Failure::Missing) << "there is no such device";
        QTest::newRow("regular file") << "file" << int(SerialLine::Failure::NotATerminal) << "not a serial line";
        QTest::newRow("no terminal") << "null" << int(SerialLine::Failure::NotATerminal) << "not a serial line";
        QTest::newRow("another account's link in a shared folder")
            << "shared link" << int(SerialLine::Failure::Untrusted) << "another account can change the way to it";
        QTest::newRow("no access") << "no access" << int(SerialLine::Failure::NoAccess)
                                   << "this account may not open it";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        Pty pty;
        QString path = dir.filePath("port");
        if (kind == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "null") {
            path = QStringLiteral("/dev/null");
        } else if (kind == "shared link") {
            if (::geteuid() != 0)
                QSKIP("needs root: a link of another account's");
            // A folder that everyone may add to, as /tmp.
            QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
            QVERIFY(QFile::link(pty.path, path));
            QCOMPARE(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        } else if (kind == "no access") {
            if (::geteuid() == 0)
                QSKIP("root opens every device");
            QCOMPARE(::chmod(QFile::encodeName(pty.path).constData(), 0), 0);
            path = pty.path;
        }
        SerialLine line;
        QVERIFY(!line.open(path, 2400));
        QCOMPARE(int(line.failure()), failure);
        QVERIFY2(line.errorString().contains(reason), qPrintable(line.errorString()));
        QVERIFY(!line.isOpen());
    }
};

TOLVANE_TEST_MAIN(TestSerialLine)
#include "tst_serialline.moc"
