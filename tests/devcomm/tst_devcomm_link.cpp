// The desktop link against the UPS simulator: the link lost on the ninth
// unanswered command and back on the first valid reply (without a second
// alarm for a mains failure that lasted), a link lost to refused status
// replies, alarm rows for the UPS's status changes, readings saved once per
// save cycle only while the UPS answers, and the UPS-off command of a
// shutdown countdown after the link was lost.
#include "linkfixture.h"

#include "serviceshutdown/serviceshutdown.h"

#include <QDateTime>
#include <QSignalSpy>

class TestDevCommLink : public QObject
{
    Q_OBJECT

    LinkFixture f;

    // The current-list entry ("time", "alarm") with this text, or none.
    static QVariantMap listed(const QString &text)
    {
        for (const QVariant &entry : Alarm::instance()->allAlarm()) {
            if (entry.toMap().value("alarm") == text)
                return entry.toMap();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp(1, LinkTools::quickPace()));
        QCOMPARE(f.dev->saveCycle(), 1u);
        f.dev->start();
    }

    void init() { QVERIFY(f.normal()); }

    void linkLostAndBack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << int(UpsSimulator::Silent);
        QTest::newRow("garbage") << int(UpsSimulator::Garbage);
    }

    void linkLostAndBack()
    {
        QFETCH(int, mode);
        QVERIFY(f.online());
        QTRY_COMPARE(f.dev->devData().value("mainsFault").toInt(), 0);
        f.mails.clear();
        // A mains failure is listed before the link goes.
        QVERIFY(f.ups.set({{"status", "10001000"}}));
        QTRY_VERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));
        const QVariantMap mainsFault = listed(QStringLiteral("Input voltage fault"));
        QVERIFY(!mainsFault.isEmpty());

        QSignalSpy online(f.dev, &DevComm::onlineChanged);
        QVERIFY(f.ups.setMode(UpsSimulator::Mode(mode)));
        TestSupport::clearTables();
        const QString lost = f.pollUntilLost();
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QCOMPARE(online.count(), 1);
        QCOMPARE(online.at(0).at(0).toBool(), false);
        QCOMPARE(f.dev->devData().value("devOnline").toBool(), false);
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QCOMPARE(f.alarmRows().constLast(), int(Alarm::CommLost));

        // Polling goes on with the port open, at the unanswered pace.
        QVERIFY(f.ups.clearLog());
        QVERIFY(f.ups.waitForCommands(1, 4 * f.pace.unansweredMs));

        // The first valid reply brings it back.
        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(6000));
        QCOMPARE(online.count(), 2);
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::CommNormal));
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        // The mains failure that lasted is listed again as it was: no second
        // row, no second mail.
        QTRY_VERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));
        QCOMPARE(listed(QStringLiteral("Input voltage fault")), mainsFault);
        QVERIFY(f.ups.waitPastAnswered("A1")); // the fault bitmap
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::CommLost, Alarm::CommNormal}));
        QCOMPARE(f.mails.count(QStringLiteral("Input voltage fault")), 1);
    }

    // The UPS comes back after a lost link between its two identity
    // replies, either way round: once both are in, the status area shows
    // the identity of the first connect, serial number included.
    void identityAfterTheLinkCameBack_data()
    {
        QTest::addColumn<bool>("iFirst");
        QTest::newRow("NQU first") << false;
        QTest::newRow("I first") << true;
    }

    void identityAfterTheLinkCameBack()
    {
        QFETCH(bool, iFirst);
        const auto identity = [this] {
            const QVariantMap data = f.dev->devData();
            return QStringList{data.value("compName").toString(), data.value("UPSModel").toString(),
                               data.value("version").toString(), data.value("sn").toString()};
        };
        QVERIFY(f.online());
        QTRY_VERIFY(!identity().contains(QString()));
        const QStringList first = identity();

        QVERIFY(f.ups.setMode(UpsSimulator::Silent));
        const QString lost = f.pollUntilLost();
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        if (iFirst)
            QVERIFY(f.ups.mute({"NQU"}));
        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(6000));
        if (iFirst) {
            // The version comes with the I reply alone.
            QTRY_VERIFY(!identity().at(2).isEmpty());
            QVERIFY(f.ups.mute({}));
        }
        QTRY_COMPARE(identity(), first);
    }

    // A UPS whose status replies come one byte short while its other replies
    // are fine: lost on the ninth status query without a reply that is taken,
    // with "Communication lost", and no readings stored from the first.
    void refusedStatusLosesTheLink()
    {
        QVERIFY(f.online());
        QTRY_COMPARE(int(f.dev->upsData()->load), 25);
        const QString lost = LinkTools::loseToShortStatus(f.dev, f.ups);
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QCOMPARE(f.alarmRows(), QList<int>{Alarm::CommLost});
        QCOMPARE(int(f.dev->upsData()->load), 0);

        TestSupport::clearTables();
        f.waitSaveCycles(3);
        QCOMPARE(f.rowCount("device_data"), 0);
        QVERIFY(f.ups.clearReply("Q1"));
        QVERIFY(f.waitOnline(6000));
    }

    void statusChangesStoreAlarmRows()
    {
        QVERIFY(f.online());
        QTRY_COMPARE(f.dev->devData().value("mainsFault").toInt(), 0);
        TestSupport::clearTables();
        struct Step
        {
            QVariantMap values;
            int code;
        };
        const QList<Step> steps = {
            {{{"status", "10001000"}}, Alarm::MainsFault},
            {{{"status", "11001000"}}, Alarm::BattVolLow},
            {{{"status", "01001000"}}, Alarm::MainsNormal},
            {{{"status", "00001000"}}, Alarm::BattVolNormal},
            {{{"faultGroup", 1}, {"faultWords", QVariantList{0x0002}}}, 0x10001},
            {{{"faultWords", QVariantList{0}}}, 0x10001 + 500},
        };
        QList<int> expected;
        for (const Step &step : steps) {
            QVERIFY(f.ups.set(step.values));
            expected << step.code;
            QTRY_COMPARE(f.alarmRows(), expected);
        }
        QVERIFY(f.dev->isOnline());
    }

    void readingsSavedOnlyWhileOnline()
    {
        QVERIFY(f.online());
        QVERIFY(f.ups.set({{"inputVol", 231.5}, {"outputVol", 229.5}, {"load", 42}, {"inputFreq", 49.9},
                           {"battVol", 26.5}, {"temperature", 33.5}}));
        QTRY_COMPARE(f.dev->upsData()->inputVol, 231.5f);
        QElapsedTimer elapsed;
        elapsed.start();
        TestSupport::clearTables();
        QTRY_VERIFY(f.rowCount("device_data") >= 2);
        // One row a save cycle, not more.
        const int rows = f.rowCount("device_data");
        const qint64 cycles = elapsed.elapsed() / (f.dev->saveCycle() * f.pace.saveCycleUnitMs);
        QVERIFY2(rows <= cycles + 1, qPrintable(QStringLiteral("%1 rows in %2 cycles").arg(rows).arg(cycles)));
        QSqlQuery last(QStringLiteral("select inputVol, outputVol, load, inputFreq, battVol, temperature "
                                      "from device_data order by id desc limit 1"));
        QVERIFY(last.next());
        QCOMPARE(last.value(0).toDouble(), 231.5);
        QCOMPARE(last.value(1).toDouble(), 229.5);
        QCOMPARE(last.value(2).toInt(), 42);
        QCOMPARE(qRound(last.value(3).toDouble() * 10), 499);
        QCOMPARE(last.value(4).toDouble(), 26.5);
        QCOMPARE(last.value(5).toDouble(), 33.5);

        // Silent for a few polls, short of a lost link: the values the UPS
        // gave last are no reading of now, and no row is made of them.
        QVERIFY(f.ups.setMode(UpsSimulator::Silent));
        {
            LinkTools::HandSteps hand(f.dev, f.ups);
            QVERIFY(hand.ready());
            f.waitSaveCycles(2);
            TestSupport::clearTables();
            for (int poll = 0; poll < 4; ++poll)
                QVERIFY(hand.poll());
            f.waitSaveCycles(3);
            QVERIFY(f.dev->isOnline());
            QCOMPARE(f.rowCount("device_data"), 0);
        }

        const QString lost = f.pollUntilLost();
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        TestSupport::clearTables();
        f.waitSaveCycles(3);
        QCOMPARE(f.rowCount("device_data"), 0);

        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(6000));
        QTRY_VERIFY(f.rowCount("device_data") >= 1);
    }

    // The program starts where the other one left the link, as the alarm
    // table records it (`codes` stored ten minutes ago): the link is closed
    // and opened again by start(), with empty tables and list otherwise.
    QString takeFromRecord(const QList<int> &codes)
    {
        f.dev->openDevice(DevComm::COM, f.none);
        DevCommPrivate::get(f.dev)->serial->choosePort(f.ups.portName());
        TestSupport::clearTables();
        Alarm::instance()->clearAlarm();
        f.mails.clear();
        const QString stored = QDateTime::currentDateTime().addSecs(-600).toString("yyyy-MM-dd hh:mm:ss");
        QSqlQuery insert;
        insert.prepare(QStringLiteral("insert into alarm(dateTime, alarm) values(?, ?)"));
        for (int code : codes) {
            insert.addBindValue(stored);
            insert.addBindValue(code);
            insert.exec();
        }
        f.ups.clearLog();
        f.dev->start();
        return stored;
    }

    // A mains failure with the beeper on, stored by the other program: it is
    // listed at its stored time, nothing is stored or mailed again, the UPS
    // answering is no "Communication established", and the first reading is
    // stored as it comes, not a save cycle later.
    void startGoesOnFromTheRecord()
    {
        QVERIFY(f.online());
        QVERIFY(f.ups.set({{"status", "10001001"}}));
        const unsigned int cycle = f.dev->saveCycle();
        f.dev->setSaveCycle(DevComm::MaxSaveCycle);
        const QList<int> rows = {Alarm::CommNormal, Alarm::MainsFault, Alarm::BuzzerOn};
        const QString stored = takeFromRecord(rows);
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::MainsFault});
        QVERIFY(f.waitOnline(6000));
        QCOMPARE(f.rowCount("device_data"), 1);
        QVERIFY(f.ups.waitPastAnswered("A1"));
        QCOMPARE(f.alarmRows(), rows);
        QVERIFY(f.mails.isEmpty());
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::MainsFault});
        QCOMPARE(listed(QStringLiteral("Input voltage fault")).value("time").toString(), stored);
        f.dev->setSaveCycle(cycle);
    }

    // A link recorded as up that the UPS does not answer when the program
    // takes it is a lost link, and so is one closed before it answered;
    // recorded as lost, its return is one.
    void takenLinkLostAndBack()
    {
        QVERIFY(f.online());
        QVERIFY(f.ups.setMode(UpsSimulator::Silent));
        takeFromRecord({Alarm::CommNormal});
        QTRY_COMPARE_WITH_TIMEOUT(f.alarmRows(), (QList<int>{Alarm::CommNormal, Alarm::CommLost}),
                                  10 * f.pace.unansweredMs + 2000);
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QCOMPARE(f.mails, QStringList{"Communication lost"});

        // Closed before the UPS answered: lost, and the answer after it is a
        // return.
        takeFromRecord({Alarm::CommNormal});
        f.dev->openDevice(DevComm::COM, f.none);
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::CommNormal, Alarm::CommLost}));
        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        f.dev->openDevice(DevComm::COM, f.ups.portName());
        QVERIFY(f.waitOnline(6000));
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::CommNormal, Alarm::CommLost, Alarm::CommNormal}));

        takeFromRecord({Alarm::CommNormal, Alarm::CommLost});
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QVERIFY(f.waitOnline(6000));
        QCOMPARE(f.alarmRows(), (QList<int>{Alarm::CommNormal, Alarm::CommLost, Alarm::CommNormal}));
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommNormal});
    }

    // Mains fails and the shutdown countdown runs; the UPS goes silent and
    // the link is lost. The UPS-off command at the end of the countdown
    // follows the mains state last read: off, and back on with the mains.
    void upsOffAfterTheLinkIsLost()
    {
        Settings *settings = Settings::instance();
        settings->setSettings(Settings::ShutdownEnable, true);
        settings->setSettings(Settings::ShutdownMainFaultTime, 1);
        settings->setSettings(Settings::ShutdownMainFaultCap, 0);
        settings->setSettings(Settings::ShutdownUPSOff, true);
        settings->setSettings(Settings::ShutdownUPSOffTime, 1);
        settings->setSettings(Settings::ShutdownExec, false);
        settings->setSettings(Settings::ShutdownOsOff, false);
        QVERIFY(f.online());
        ServiceShutdown shutdown; // ticked by hand
        QSignalSpy started(&shutdown, &ServiceShutdown::shutdownStarted);
        QVERIFY(f.ups.set({{"status", "10001000"}}));
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 60);

        QVERIFY(f.ups.setMode(UpsSimulator::Silent));
        LinkTools::HandSteps hand(f.dev, f.ups); // only the steps below poll
        QVERIFY(hand.ready());
        const QString lost = f.pollUntilLost();
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QVERIFY(f.ups.clearLog());
        for (int tick = 0; tick < 60; ++tick)
            shutdown.onTimerTimeout();
        QCOMPARE(started.count(), 1);
        // Sent with 10 s and with 2 s left.
        f.dev->onTimerPollingTimeout();
        f.dev->onTimerPollingTimeout();
        QTRY_COMPARE(f.ups.commands(), (QList<QByteArray>{"S01", "S01"}));
    }
};

TOLVANE_TEST_MAIN(TestDevCommLink)
#include "tst_devcomm_link.moc"
