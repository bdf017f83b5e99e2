/*
 * Checks the Megatec driver's service build by feeding it simulated query replies and checking its
 * signals, raised alarms, self-test sample file and database row, debug logging, and meta-object
 * surface. The helpers step the driver to the base query command and hand it a reply line. One
 * `now` value, read through lambdas, is the clock for both the driver and the alarm singleton, so
 * advancing it moves both.
 */
#include "alarm/alarm.h"
#include "common/dataroot.h"
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSqlQuery>

// The service build of the driver: no live data map, the same replies,
// alarms and self-test log.
class TestMegatecService : public QObject
{
    Q_OBJECT

    QDateTime now = QDateTime(QDate(2023, 11, 30), QTime(23, 59, 58));

    void select(Megatec &m, int cmd)
    {
        // Bounded at 16 steps so a command that never comes up ends in a failed comparison rather
        // than an endless loop.
        for (int i = 0; i < 16 && m.currentCommand() != cmd; ++i)
            m.nextCommand();
        QCOMPARE(m.currentCommand(), cmd);
    }
    bool q1(Megatec &m, const QByteArray &status, const QByteArray &load)
    {
        m.nextCommand();
        select(m, Megatec::CmdQueryBase);
        // Only the load and the status bits vary; every other field of the reply stays fixed.
        return m.recvData("(230.1 229.8 230.0 " + load + " 50.0 2.25 35.0 " + status + "\r");
    }

private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        // The lambda captures `this`, so later changes to `now` reach the alarm clock too.
        Alarm::instance()->setClock([this] { return now; });
        Alarm::instance()->setMailSink([](const QString &) {});
    }

    void repliesAlarmsAndSelfTestLog()
    {
        Megatec m;
        m.setClock([this] { return now; });
        QSignalSpy online(&m, &Megatec::onlineChanged);
        QSignalSpy data(&m, &Megatec::dataChanged);

        QVERIFY(q1(m, "10000100", "030"));
        QCOMPARE(online.count(), 1);
        QCOMPARE(data.count(), 1);
        QCOMPARE(Alarm::instance()->alarmCodes(), (QList<int>{Alarm::MainsFault, Alarm::SelfTest}));
        now = now.addSecs(1);
        QVERIFY(q1(m, "10000100", "031"));
        now = now.addSecs(2);
        // Clearing the status bit ends the test: 23:59:58 to 00:00:01 gives the duration of 3, and
        // the two earlier replies give the sample count of 2.
        QVERIFY(q1(m, "10000000", "032"));

        // Samples are taken in the service program as well.
        QFile file(TestSupport::dataRoot() + "/data/self_test/20231130235958.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("0,30,97\n1,31,97\n"));
        QSqlQuery query("select dateTime, duration, count from log_self_test");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("2023-11-30 23:59:58"));
        QCOMPARE(query.value(1).toInt(), 3);
        QCOMPARE(query.value(2).toInt(), 2);

        Alarm::instance()->addAlarm(Alarm::CommLost);
        // The reset takes the driver offline, which fires a second onlineChanged and leaves only
        // the alarm added just before.
        m.reset();
        QCOMPARE(online.count(), 2);
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
    }

    // The service writes the driver's debug lines only when the logging
    // rules ask for them.
    void debugLinesOnRequest()
    {
        Megatec m;
        m.setClock([this] { return now; });
        MessageCatcher log;
        QLoggingCategory::setFilterRules(QStringLiteral("Megatec.debug=true"));
        QVERIFY(q1(m, "00000100", "030"));
        // Debug output is on only for the first reply, so the catcher sees the start message and
        // not the end message.
        QLoggingCategory::setFilterRules(QString());
        now = now.addSecs(1);
        QVERIFY(q1(m, "00000000", "030"));
        QCOMPARE(log.texts().filter("self-test log"), QStringList{"start self-test log"});
    }

    void offersNoLiveData()
    {
        const QMetaObject *meta = &Megatec::staticMetaObject;
        // Only the two signals are declared beyond the base class.
        QCOMPARE(meta->methodCount() - meta->methodOffset(), 2);
        QVERIFY(meta->indexOfSignal("dataChanged()") >= 0);
        QVERIFY(meta->indexOfSignal("onlineChanged(bool)") >= 0);
        QCOMPARE(meta->enumerator(meta->indexOfEnumerator("MegatecCommand")).keyCount(), 14);
    }
};

TOLVANE_TEST_MAIN(TestMegatecService)
#include "tst_megatec_service.moc"
