// The desktop link against the UPS simulator: the link lost on the ninth
// unanswered command and back on the first valid reply (without a second
// alarm for a mains failure that lasted), a link lost to refused status
// replies, alarm rows for the UPS's status changes, readings saved once per
// save cycle only while the UPS answers, and the UPS-off command of a
// shutdown countdown after the link was lost.
#include "linkfixture.h"

#include "serviceshutdown/serviceshutdown.h"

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

    // A UPS whose status replies come one byte short while its other replies
    // are fine: the refused status counts as unanswered, so the link is lost
    // on the ninth command from the first one, and no readings are stored
    // from then on.
    void refusedStatusLosesTheLink()
    {
        QVERIFY(f.online());
        QTRY_COMPARE(int(f.dev->upsData()->load), 25);
        QVERIFY(f.ups.clearLog());
        // 46 bytes with the CR: the load lost a digit.
        const QByteArray shortStatus = "(230.0 230.0 230.0 77 50.0 27.0 30.0 00001000";
        QVERIFY(f.ups.setReply("Q1", shortStatus + '\r'));
        f.stepWhileOnline(20);
        QVERIFY(!f.dev->isOnline());
        // Commands written from the first status query that got the short reply.
        int written = -1;
        for (const UpsSimulator::Entry &entry : f.ups.log()) {
            if (entry.kind == "reply" && entry.text == shortStatus && written < 0)
                written = 1;
            else if (entry.kind == "cmd" && written > 0)
                ++written;
        }
        QCOMPARE(written, 9);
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

        QVERIFY(f.ups.setMode(UpsSimulator::Silent));
        const QString lost = f.pollUntilLost();
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        TestSupport::clearTables();
        f.waitSaveCycles(3);
        QCOMPARE(f.rowCount("device_data"), 0);

        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(6000));
        QTRY_VERIFY(f.rowCount("device_data") >= 1);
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
