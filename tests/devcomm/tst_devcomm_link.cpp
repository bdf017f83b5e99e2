// The desktop link against the UPS simulator: the link lost on the ninth
// unanswered command and back on the first valid reply, alarm rows for the
// UPS's status changes, and readings saved once per save cycle only while the
// UPS answers.
#include "linkfixture.h"

#include <QSignalSpy>

class TestDevCommLink : public QObject
{
    Q_OBJECT

    LinkFixture f;

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp(1));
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
        // A mains failure is listed before the link goes.
        QVERIFY(f.ups.set({{"status", "10001000"}}));
        QTRY_VERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));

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

        // Polling goes on with the port open, every 1500 ms.
        QVERIFY(f.ups.clearLog());
        QTest::qWait(1600);
        QVERIFY(!f.ups.commands().isEmpty());

        // The first valid reply brings it back.
        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(6000));
        QCOMPARE(online.count(), 2);
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::CommNormal));
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        QTRY_VERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));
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
        TestSupport::clearTables();
        QTest::qWait(2500);
        const int rows = f.rowCount("device_data");
        QVERIFY2(rows >= 2 && rows <= 3, qPrintable(QString::number(rows)));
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
        QTest::qWait(2200);
        QCOMPARE(f.rowCount("device_data"), 0);

        QVERIFY(f.ups.setMode(UpsSimulator::Normal));
        QVERIFY(f.waitOnline(6000));
        QTRY_VERIFY_WITH_TIMEOUT(f.rowCount("device_data") >= 1, 2500);
    }
};

TOLVANE_TEST_MAIN(TestDevCommLink)
#include "tst_devcomm_link.moc"
