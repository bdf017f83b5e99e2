// The desktop link's serial port list against the UPS simulator: the chosen
// port first and "None", a port that disappears, and a change of transport.
#include "linkfixture.h"

#include <QSerialPortInfo>
#include <QSignalSpy>

class TestDevCommPorts : public QObject
{
    Q_OBJECT

    LinkFixture f;

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp(60));
        f.dev->start();
    }

    void init() { QVERIFY(f.normal()); }

    void portList()
    {
        QStringList system;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            system << info.portName();

        QVERIFY(f.reopen());
        // The chosen port first, then "None", then the ports the system lists.
        QTRY_COMPARE(f.dev->comPort(), QStringList({f.ups.portName(), f.none}) + system);

        QSignalSpy changed(f.dev, &DevComm::comPortChanged);
        QVERIFY(f.dev->openDevice(DevComm::COM, f.none));
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsComPort).toString(), f.ups.portName());
        // The pseudo-terminal was listed only as the chosen port.
        QTRY_COMPARE(f.dev->comPort(), QStringList({f.none}) + system);
        QVERIFY(changed.count() >= 1);
        QVERIFY(f.ups.clearLog());
        QTest::qWait(1600);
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
    }

    void portThatDisappears()
    {
        QVERIFY(f.online());
        QTRY_COMPARE(f.dev->comPort().first(), f.ups.portName());
        QSignalSpy changed(f.dev, &DevComm::comPortChanged);
        Alarm::instance()->clearAlarm();

        QElapsedTimer timer;
        timer.start();
        QVERIFY(f.ups.vanish());
        QTRY_VERIFY_WITH_TIMEOUT(!f.dev->isOnline(), 2000);
        QVERIFY2(timer.elapsed() < 600, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QTRY_VERIFY(changed.count() >= 1);
        // Still the choice, and listed first though absent.
        QCOMPARE(f.dev->comPort().first(), f.ups.portName());

        // Back again: the list changes, the port stays closed.
        QVERIFY(f.ups.clearLog());
        const int before = changed.count();
        QVERIFY(f.ups.appear());
        QTRY_VERIFY(changed.count() > before);
        QTest::qWait(1600);
        QVERIFY(f.ups.commands().isEmpty());
        QVERIFY(!f.dev->isOnline());

        QVERIFY(f.online());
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
        QTest::qWait(1600);
        QVERIFY(f.ups.commands().isEmpty());
        QVERIFY(f.dev->openDevice(DevComm::COM, f.ups.portName()));
        QVERIFY(f.waitOnline());
    }
};

TOLVANE_TEST_MAIN(TestDevCommPorts)
#include "tst_devcomm_ports.moc"
