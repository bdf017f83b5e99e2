// The desktop link against the UPS simulator: command order and pacing on the
// wire, the save cycle's range, and the user's commands as they reach the wire.
#include "linkfixture.h"

class TestDevComm : public QObject
{
    Q_OBJECT

    LinkFixture f;

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp(0)); // a stored save cycle of 0 is out of range: read as 60
        QCOMPARE(f.dev->saveCycle(), 60u);
        QCOMPARE(f.dev->commType(), int(DevComm::COM));
        QCOMPARE(f.dev->baud(), 2400);
    }

    void init() { QVERIFY(f.normal()); }

    // First: the fresh link's query cycle, started from the stored settings.
    // From the very first command after the opening, each goes out once the
    // one before has its reply (100 ms after it) or its time-out (1500 ms
    // after it, the UPS being silent): the replies to the first two, battery
    // time and capacity, are both read, and the first status reading goes by
    // them.
    void startPollsOneCommandAtATime()
    {
        QVERIFY(f.ups.clearLog());
        QVERIFY(f.ups.set({{"btMinutes", 42}, {"bp", 735}}));
        QVERIFY(f.ups.mute({"NQU"}));
        float capacity = -1;
        int minutes = -1;
        const QMetaObject::Connection first = connect(f.dev, &DevComm::onlineChanged, this, [&](bool online) {
            if (online && capacity < 0) {
                capacity = f.dev->upsData()->battCapacity;
                minutes = f.dev->upsData()->battRemainTime;
            }
        });
        f.dev->start();
        QVERIFY(f.ups.waitForCommands(11, 8000));
        disconnect(first);
        QCOMPARE(f.ups.commands().mid(0, 11),
                 QList<QByteArray>({"BT", "BP", "NQU", "F", "I", "Q1", "A1", "BT", "BP", "NQU", "Q1"}));
        QVERIFY(f.dev->isOnline());
        QCOMPARE(capacity, 73.5f);
        QCOMPARE(minutes, 42);

        const QList<UpsSimulator::Entry> log = f.ups.log();
        QList<int> cmds;
        for (int i = 0; i < log.size(); ++i)
            if (log.at(i).kind == "cmd")
                cmds << i;
        for (int n = 1; n < 11; ++n) {
            // The outcome of the command before comes between the two.
            QCOMPARE(cmds.at(n) - 1, cmds.at(n - 1) + 1);
            const UpsSimulator::Entry &before = log.at(cmds.at(n) - 1);
            const UpsSimulator::Entry &previous = log.at(cmds.at(n - 1));
            const bool silent = previous.text == "NQU";
            QCOMPARE(before.kind, QByteArray(silent ? "none" : "reply"));
            // The time-out counts from the command, the pace from its reply.
            const double gap = log.at(cmds.at(n)).time - (silent ? previous.time : before.time);
            const double least = silent ? 1.45 : 0.095;
            QVERIFY2(gap >= least && gap < least + 0.4, qPrintable(QStringLiteral("%1: %2").arg(n).arg(gap)));
        }
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommNormal});
        QCOMPARE(f.dev->devData().value("devOnline").toBool(), true);
        QVERIFY(f.ups.mute({}));
    }

    void saveCycleRange()
    {
        f.dev->setSaveCycle(0);
        QCOMPARE(f.dev->saveCycle(), 60u);
        f.dev->setSaveCycle(3601);
        QCOMPARE(f.dev->saveCycle(), 60u);
        f.dev->setSaveCycle(1);
        QCOMPARE(f.dev->saveCycle(), 1u);
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsDataSaveCycle).toInt(), 1);
    }

    void answeredPacing_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("gap");
        QTest::newRow("at once") << 0 << 0 << 0;
        QTest::newRow("in chunks") << 0 << 7 << 15;
        QTest::newRow("slowly") << 250 << 0 << 0;
    }

    void answeredPacing()
    {
        QFETCH(int, delay);
        QFETCH(int, chunk);
        QFETCH(int, gap);
        QVERIFY(f.online());
        QVERIFY(f.ups.setPacing(delay, chunk, gap));
        // Two commands under the new pacing before the log that counts.
        QVERIFY(f.ups.clearLog());
        QVERIFY(f.ups.waitForCommands(2, 5000));
        QVERIFY(f.ups.clearLog());
        QVERIFY(f.ups.waitForCommands(6, 5000));
        const QList<UpsSimulator::Entry> log = f.ups.log();
        int checked = 0;
        for (int i = 1; i < log.size(); ++i) {
            if (log.at(i).kind != "cmd")
                continue;
            QCOMPARE(log.at(i - 1).kind, QByteArray("reply"));
            const double pause = log.at(i).time - log.at(i - 1).time;
            QVERIFY2(pause >= 0.095 && pause < 0.4, qPrintable(QString::number(pause)));
            ++checked;
        }
        QVERIFY(checked >= 4);
        QVERIFY(f.dev->isOnline());
    }

    void silentUpsIsPolledEvery1500ms()
    {
        QVERIFY(f.ups.setMode(UpsSimulator::Silent));
        QVERIFY(f.reopen());
        QVERIFY(f.ups.waitForCommands(3, 5000));
        const QList<double> times = f.ups.commandTimes();
        for (int i = 1; i < 3; ++i) {
            const double pause = times.at(i) - times.at(i - 1);
            QVERIFY2(pause >= 1.45 && pause < 1.9, qPrintable(QString::number(pause)));
        }
        QVERIFY(!f.dev->isOnline());
        QVERIFY(Alarm::instance()->alarmCodes().isEmpty());
    }

    void commandsReachTheWire_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("self-test 10 s") << "00001000" << "selfTest" << 2 << 0 << QByteArray("T");
        QTest::newRow("self-test to battery low") << "00001000" << "selfTest" << 3 << 0 << QByteArray("TL");
        QTest::newRow("self-test 5 min") << "00001000" << "selfTest" << 4 << 5 << QByteArray("T05");
        QTest::newRow("self-test cancel") << "00001100" << "selfTest" << 1 << 0 << QByteArray("CT");
        QTest::newRow("off now, mains present") << "00001000" << "shutdown" << 1 << 0 << QByteArray("S.2R9999");
        QTest::newRow("off now, mains failed") << "10001000" << "shutdown" << 1 << 0 << QByteArray("S.2");
        QTest::newRow("off in 5 min, mains present") << "00001000" << "shutdown" << 1 << 5 << QByteArray("S05R9999");
        QTest::newRow("off in 10 min, mains failed") << "10001000" << "shutdown" << 1 << 10 << QByteArray("S10");
        QTest::newRow("cancel off") << "00001000" << "shutdown" << 0 << 3 << QByteArray("C");
        QTest::newRow("beeper") << "00001000" << "buzzer" << 0 << 0 << QByteArray("Q");
    }

    void commandsReachTheWire()
    {
        QFETCH(QString, status);
        QFETCH(QString, call);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QByteArray, wire);
        // The pace is not what this is about (the cases above check it).
        LinkTools::setPace(f.dev, LinkTools::quickPace());
        QVERIFY(f.online());
        QVERIFY(f.ups.set({{"status", status}, {"effects", false}}));
        QTRY_COMPARE(f.dev->devData().value("mainsFault").toInt(), status.at(0) == '1' ? 1 : 0);
        QTRY_COMPARE(f.dev->devData().value("selfTest").toInt(), status.at(5) == '1' ? 1 : 0);

        QVERIFY(f.ups.clearLog());
        if (call == "selfTest")
            f.dev->setSelfTest(a, b);
        else if (call == "shutdown")
            f.dev->setShutdown(a != 0, b);
        else
            f.dev->setBuzzer();
        // The next command written; one written just before the call may
        // still have been on its way.
        QVERIFY(f.ups.waitForCommands(1, 3000));
        if (f.ups.commands().constFirst() != wire)
            QVERIFY(f.ups.waitForCommands(2, 3000));
        const QList<QByteArray> next = f.ups.commands().mid(0, 2);
        QVERIFY2(next.contains(wire), next.join(' ').constData());
        // A command without a reply holds the next poll for 1500 ms; go on now.
        f.dev->onTimerPollingTimeout();
    }

    // What the pages reach: properties, signals, slots and invokable methods
    // in the order the module lists them.
    void memberLists()
    {
        QCOMPARE(LinkTools::metaMembers(DevComm::staticMetaObject),
                 QStringList({"signal devDataChanged()",
                              "signal comPortChanged()",
                              "signal onlineChanged(bool)",
                              "signal usbVersionChanged()",
                              "slot onTimerPollingTimeout()",
                              "slot onTimerSaveTimeout()",
                              "slot onTimerCOMTimeout()",
                              "slot onCOMReadyRead()",
                              "method openDevice(int,QString)",
                              "method openDevice(int)",
                              "method setShutdown(bool,int)",
                              "method setSelfTest(int,int)",
                              "method setBuzzer()",
                              "method setBaud(int)",
                              "property saveCycle",
                              "property baud",
                              "property commType",
                              "property devData",
                              "property comPort",
                              "property usbVersion",
                              "property portListShown",
                              "enum CommunicationType",
                              "enum UsbReportId",
                              "enum UsbStringIndex"}));
    }

    void baudReachesTheLine()
    {
        QVERIFY(f.online());
        QCOMPARE(f.ups.lineBaud(), 2400);
        f.dev->setBaud(4800);
        QCOMPARE(f.dev->baud(), 4800);
        QCOMPARE(f.ups.lineBaud(), 4800);
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsBaudRate).toInt(), 4800);
        f.dev->setBaud(2400);
        QCOMPARE(f.ups.lineBaud(), 2400);
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsBaudRate).toInt(), 2400);
        QVERIFY(f.dev->isOnline());
    }
};

TOLVANE_TEST_MAIN(TestDevComm)
#include "tst_devcomm.moc"
