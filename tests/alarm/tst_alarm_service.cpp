/*
 * Checks the alarm list as built for the service, with no interface part. initTestCase must run
 * first. It opens the data root and replaces the clock and the mail output with this test's own
 * fields. Later tests therefore run at a fixed time and can read the mails collected so far. The
 * list test then checks codes, mails, database rows, timed expiry and removal, and the last test
 * checks what the meta-object exposes.
 */
#include "alarm/alarm.h"
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "settings/settings.h"

#include <QSqlQuery>

// The service build of the list: same list, rows, mails and expiry, nothing
// for the interface.
class TestAlarmService : public QObject
{
    Q_OBJECT

    QDateTime now = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    QStringList mails;

private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        // The lambda reads the field on each call, so changing now moves the alarm's clock.
        Alarm::instance()->setClock([this] { return now; });
        Alarm::instance()->setMailSink([this](const QString &text) { mails << text; });
    }

    void listRowsMailsAndExpiry()
    {
        Alarm *alarm = Alarm::instance();
        QVERIFY(alarm->addAlarm(Alarm::MainsFault));
        // The 506 event leaves no code, mail or row, as the three comparisons below show.
        alarm->addEvent(0x10000 + 506);
        alarm->addEvent(0x10000 + 500);
        alarm->addAlarm(Alarm::CommLost);
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::MainsFault, 0x10000 + 500, Alarm::CommLost}));
        QCOMPARE(mails, (QStringList{"Input voltage fault", "Returned from: Input phase sequence error",
                                     "Communication lost"}));
        QSqlQuery query("select count(*) from alarm");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 3);

        // Eleven seconds on, the timer pass drops the event code and keeps both alarms.
        now = now.addSecs(11);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::MainsFault, Alarm::CommLost}));
        alarm->removeUpsAlarms();
        QCOMPARE(alarm->alarmCodes(), QList<int>{Alarm::CommLost});
        alarm->delAlarm(Alarm::CommLost);
        QVERIFY(alarm->alarmCodes().isEmpty());
    }

    void offersNothingToTheInterface()
    {
        const QMetaObject *meta = Alarm::instance()->metaObject();
        // Subtracting the offset counts only properties declared by Alarm itself, not those
        // inherited from QObject.
        QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 0);
        QCOMPARE(meta->indexOfSignal("alarmNumChanged()"), -1);
        QCOMPARE(meta->indexOfMethod("allAlarm()"), -1);
        QVERIFY(meta->indexOfSlot("addEvent(int)") >= 0);
    }
};

TOLVANE_TEST_MAIN(TestAlarmService)
#include "tst_alarm_service.moc"
