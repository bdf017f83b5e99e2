// The desktop link's serial port list against the UPS simulator: the chosen
// port first and "None" (the system's ports only while the page shows the
// list), a port that disappears and comes back, a port that fails each time
// it is opened, the watch that other users' entries do not wake (and that
// rests while a scan is pending), and a change of transport.
#include "linkfixture.h"

#include "common/messagecatcher.h"
#include "devcomm/serialportscan.h"

#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

class TestDevCommPorts : public QObject
{
    Q_OBJECT

    LinkFixture f;

    // Full enumerations of the serial ports so far.
    static std::atomic<int> &enumerations()
    {
        static std::atomic<int> count{0};
        return count;
    }

    // CPU time of the calling thread so far, in ms.
    static double threadCpuMs()
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    }

    // Runs `work` over and over in a thread of its own for `ms` while the
    // event loop runs; the time it ran.
    static qint64 whileBusy(const std::function<void(int)> &work, int ms)
    {
        std::atomic<bool> stop{false};
        QElapsedTimer clock;
        clock.start();
        std::thread busy([&] {
            for (int i = 0; !stop; ++i)
                work(i);
        });
        QTest::qWait(ms);
        stop = true;
        busy.join();
        return clock.elapsed();
    }

private slots:
    void initTestCase()
    {
        SerialPortScan::setDefaultEnumerator([] {
            ++enumerations();
            QStringList names;
            for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
                names << info.portName();
            return names;
        });
        QVERIFY(f.setUp(60, LinkTools::quickPace()));
        f.dev->start();
    }

    void init() { QVERIFY(f.normal()); }

    void portList()
    {
        QStringList system;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            system << info.portName();

        QVERIFY(f.reopen());
        // Nobody looks at the list: the system's ports are not enumerated.
        const int before = enumerations();
        f.waitPolls(2);
        QCOMPARE(enumerations(), before);
        QCOMPARE(f.dev->comPort(), QStringList({f.ups.portName(), f.none}));
        // The page shows it: the chosen port first, then "None", then the
        // ports the system lists.
        f.dev->setPortListShown(true);
        QTRY_COMPARE(f.dev->comPort(), QStringList({f.ups.portName(), f.none}) + system);

        QSignalSpy changed(f.dev, &DevComm::comPortChanged);
        QVERIFY(f.dev->openDevice(DevComm::COM, f.none));
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsComPort).toString(), f.ups.portName());
        // The pseudo-terminal was listed only as the chosen port.
        QTRY_COMPARE(f.dev->comPort(), QStringList({f.none}) + system);
        QVERIFY(changed.count() >= 1);
        QVERIFY(f.ups.clearLog());
        f.waitPolls(2);
        QVERIFY(f.ups.commands().isEmpty());

        // A named port that does not open: false, but it is the choice now.
        const QString missing = TestSupport::dataRoot() + "/no-such-port";
        QVERIFY(!f.dev->openDevice(DevComm::COM, missing));
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsComPort).toString(), missing);
        QCOMPARE(f.dev->comPort().first(), missing);
        QCOMPARE(f.dev->comPort().count(f.none), 1);

        QVERIFY(f.dev->openDevice(DevComm::COM, f.ups.portName()));
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsComPort).toString(), f.ups.portName());
        QVERIFY(f.waitOnline());
        f.dev->setPortListShown(false);
    }

    void portThatDisappears()
    {
        QVERIFY(f.online());
        QTRY_COMPARE(f.dev->comPort().first(), f.ups.portName());
        QSignalSpy changed(f.dev, &DevComm::comPortChanged);
        Alarm::instance()->clearAlarm();
        // Nothing changes: the scan rests, and its watch must see the change.
        // Other programs' pseudo-terminals come and go in the same folder and
        // wake the scan, so on a busy machine the rest may take a while.
        QTRY_VERIFY_WITH_TIMEOUT(!DevCommPrivate::get(f.dev)->portScanTimer->isActive(), 30000);

        // The scan that found the port may have been told after the spy was
        // made: the vanished port is a change of its own.
        const int listed = changed.count();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(f.ups.vanish());
        QTRY_VERIFY_WITH_TIMEOUT(!f.dev->isOnline(), 2000);
        QVERIFY2(timer.elapsed() < 600, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QTRY_VERIFY(changed.count() > listed);
        // Still the choice, and listed first though absent.
        QCOMPARE(f.dev->comPort().first(), f.ups.portName());

        // Back again (the adapter plugged in again): the list changes, the
        // poll steps open the port, and the first reply brings the link back.
        TestSupport::clearTables();
        const int before = changed.count();
        QVERIFY(f.ups.appear());
        QTRY_VERIFY(changed.count() > before);
        QVERIFY(f.waitOnline(5000));
        QCOMPARE(f.alarmRows(), QList<int>{Alarm::CommNormal});
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));

        // With "None" chosen, a port that comes back stays closed.
        QVERIFY(f.dev->openDevice(DevComm::COM, f.none));
        QVERIFY(f.ups.vanish());
        QVERIFY(f.ups.appear());
        QVERIFY(f.ups.clearLog());
        f.waitPolls(2);
        QVERIFY(f.ups.commands().isEmpty());
        QVERIFY(f.online());
    }

    // A port that fails each time it is opened (the line is hung up): a
    // minute of poll steps logs the failure once and raises "Communication
    // lost" once; the end of the failure is logged once too.
    void failingPortIsReportedOnce()
    {
        QVERIFY(f.online());
        TestSupport::clearTables();
        MessageCatcher log;
        if (!f.ups.setMode(UpsSimulator::HangUp))
            QSKIP("the simulator cannot hang up its line here (TIOCVHANGUP needs CAP_SYS_ADMIN)");
        for (int step = 0; step < 40; ++step) {
            f.dev->onTimerPollingTimeout();
            // The hang-up reaches the link, which closes the port.
            QVERIFY(UpsSimulator::waitUntil([this] { return !f.ups.isOpenHere(); }));
        }
        QVERIFY(!f.dev->isOnline());
        QVERIFY(f.ups.commands().size() >= 40);
        QCOMPARE(f.alarmRows(), QList<int>{Alarm::CommLost});
        QCOMPARE(log.texts().filter(f.ups.portName()).size(), 1);

        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(5000));
        QTRY_COMPARE(log.texts().filter(f.ups.portName()).size(), 2);
        QVERIFY(log.texts().filter(f.ups.portName()).last().contains("works again"));
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::CommLost, Alarm::CommNormal}));
    }

    // Another user busy in the folder that holds the chosen port, making,
    // removing and touching entries as fast as it can: the scan's watch does
    // not wake at all, and nothing is enumerated.
    void busyNeighbourFolder()
    {
        QVERIFY(f.online());
        DevCommPrivate *d = DevCommPrivate::get(f.dev);
        QTRY_VERIFY_WITH_TIMEOUT(!d->portScanTimer->isActive(), 5000);
        QVERIFY(d->portScanNotifier);
        int wakes = 0;
        const QMetaObject::Connection counting =
            connect(d->portScanNotifier, &QSocketNotifier::activated, this, [&wakes] { ++wakes; });
        const QByteArray link = QFile::encodeName(f.ups.portName());
        const QByteArray folder = QFile::encodeName(QFileInfo(f.ups.portName()).path());
        const int before = enumerations();
        whileBusy(
            [&](int i) {
                const QByteArray entry = folder + "/neighbour-" + QByteArray::number(i % 8);
                ::close(::open(entry.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
                ::unlink(entry.constData());
                ::utimensat(AT_FDCWD, link.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
            },
            1000);
        disconnect(counting);
        QCOMPARE(wakes, 0);
        QCOMPARE(enumerations(), before);
        QVERIFY(!d->portScanTimer->isActive());
        QVERIFY(f.online());
    }

    // The chosen port is missing, so its folder is watched for its return,
    // and another user makes and removes entries there as fast as it can.
    // The watch wakes the scan one tick later and rests until that scan has
    // taken what it saw: a watch left on meanwhile would be told of the
    // waiting changes again and again, and the event loop would spin.
    void notifierRestsWhileAScanIsPending()
    {
        QVERIFY(f.online());
        DevCommPrivate *d = DevCommPrivate::get(f.dev);
        QTemporaryDir folder;
        const QString port = folder.filePath("ups");
        QVERIFY(!f.dev->openDevice(DevComm::COM, port));
        QTRY_VERIFY_WITH_TIMEOUT(!d->portScanTimer->isActive(), 5000);
        int wakes = 0;
        const QMetaObject::Connection counting =
            connect(d->portScanNotifier, &QSocketNotifier::activated, this, [&wakes] { ++wakes; });
        const QByteArray path = QFile::encodeName(folder.path());
        const double cpuBefore = threadCpuMs();
        const qint64 ran = whileBusy(
            [&](int i) {
                const QByteArray entry = path + "/neighbour-" + QByteArray::number(i % 8);
                ::close(::open(entry.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
                ::unlink(entry.constData());
            },
            1500);
        const double cpu = threadCpuMs() - cpuBefore;
        disconnect(counting);
        const int ticks = int(ran / d->pace.portScanMs) + 1;
        const QString seen = QStringLiteral("%1 ms of CPU and %2 wakes in %3 ms beside the neighbour")
                                 .arg(cpu, 0, 'f', 1)
                                 .arg(wakes)
                                 .arg(ran);
        QVERIFY2(cpu < 0.25 * double(ran), qPrintable(seen));
        QVERIFY2(wakes >= 1 && wakes <= ticks, qPrintable(seen));
        qInfo().noquote() << seen;
        QTRY_VERIFY_WITH_TIMEOUT(!d->portScanTimer->isActive(), 5000);

        // The port made there: its entry wakes the scan and the poll steps open it.
        QVERIFY(QFile::link(QFileInfo(f.ups.portName()).symLinkTarget(), port));
        QVERIFY(f.waitOnline(5000));
        QVERIFY(f.dev->openDevice(DevComm::COM, f.ups.portName()));
        QVERIFY(f.waitOnline());
    }

    // A chosen port that stays shut for as long as silence takes to lose the
    // link: the current alarm list gives way to "Communication lost", once,
    // with one log line that names the port and why.
    void unopenablePortIsALostLink()
    {
        QVERIFY(f.online());
        QTemporaryDir folder;
        const QString port = folder.filePath("ups");
        MessageCatcher log;
        QVERIFY(!f.dev->openDevice(DevComm::COM, port));
        TestSupport::clearTables();
        Alarm::instance()->clearAlarm();
        QVERIFY(Alarm::instance()->addAlarm(Alarm::MainsFault));
        QTRY_COMPARE_WITH_TIMEOUT(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost}, 8000);
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::MainsFault, Alarm::CommLost}));
        f.waitPolls(3);
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::MainsFault, Alarm::CommLost}));
        const QStringList lines = log.texts().filter("has not opened");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(port) && lines.first().contains("there is no such device"),
                 qPrintable(lines.first()));

        QVERIFY(f.dev->openDevice(DevComm::COM, f.ups.portName()));
        QVERIFY(f.waitOnline());
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
    }

    void changingTransportDropsTheLink()
    {
        QVERIFY(f.online());
        Alarm::instance()->clearAlarm();
        QVERIFY(f.dev->openDevice(DevComm::USB));
        QVERIFY(!f.dev->isOnline());
        QCOMPARE(f.dev->commType(), int(DevComm::USB));
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsCommType).toInt(), int(DevComm::USB));
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QVERIFY(f.ups.clearLog());
        f.waitPolls(2);
        QVERIFY(f.ups.commands().isEmpty());
        QVERIFY(f.dev->openDevice(DevComm::COM, f.ups.portName()));
        QVERIFY(f.waitOnline());
    }
};

TOLVANE_TEST_MAIN(TestDevCommPorts)
#include "tst_devcomm_ports.moc"
