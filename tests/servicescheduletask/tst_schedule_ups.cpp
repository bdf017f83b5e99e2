// The scheduler with its real actions: stored tasks reach a UPS on a
// pseudo-terminal through the link manager, on the system clock.
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "scheduletestsupport.h"
#include "servicescheduletask/scheduletaskdata.h"
#include "servicescheduletask/servicescheduletask.h"
#include "settings/settings.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

using namespace ScheduleTest;

class TestScheduleUps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        QVERIFY(ups.start());
        // Control commands leave the status alone, so a self-test in progress
        // does not hold back later commands.
        QVERIFY(ups.set({{"effects", false}}));
        Settings::instance()->setSettings(Settings::UpsCommType, DevComm::COM);
        Settings::instance()->setSettings(Settings::UpsComPort, ups.portName());
        DevComm::instance()->start();
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 10000);
    }

    void storedTasksReachTheUps()
    {
        // The scheduler's clock runs at the pace of the system clock from a
        // fixed time of day, so the due seconds never straddle midnight.
        const QDateTime start(QDate::currentDate(), QTime(12, 0, 0, 500));
        QElapsedTimer elapsed;
        elapsed.start();
        const Clock clock = [start, elapsed] { return start.addMSecs(elapsed.elapsed()); };

        const QString added = start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QDateTime due = start.addSecs(2);
        const int selfTest = storeTask(added, ScheduleTaskData::OneShoot, due.toString(QStringLiteral("hh:mm:ss")),
                                       ScheduleTaskData::SelfTest10S, true);
        const int powerOn = storeTask(added, ScheduleTaskData::EveryDay,
                                      start.addSecs(1).toString(QStringLiteral("hh:mm:ss")),
                                      ScheduleTaskData::PowerOn, true);
        QVERIFY(selfTest > 0 && powerOn > 0);

        ServiceScheduleTask scheduler;
        scheduler.setClock(clock);
        scheduler.start();

        // The other program deletes the power-on task, due a second before the
        // self-test, right after the scheduler has read the table.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(QSqlDatabase::database().databaseName());
            QVERIFY(other.open());
            QSqlQuery query(other);
            QVERIFY(query.exec(QStringLiteral("delete from schedule_task where id = %1").arg(powerOn)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        QTRY_VERIFY_WITH_TIMEOUT(ups.commands().contains("T"), 5000);
        const QDateTime seen = clock();
        // In its own second, give or take one tick and the poll that carries it.
        QVERIFY2(seen.toSecsSinceEpoch() >= due.toSecsSinceEpoch(), qPrintable(seen.toString()));
        QVERIFY2(seen.toMSecsSinceEpoch() - due.toMSecsSinceEpoch() < 3000, qPrintable(seen.toString()));
        QTRY_COMPARE_WITH_TIMEOUT(storedValue(selfTest, "enable").toBool(), false, 2000);

        // No power-on ("C") went out in the deleted task's second or since: a
        // queued user command goes out before the polls that follow the self-test.
        QVERIFY(ups.waitForCommands(ups.commands().indexOf("T") + 3, 5000));
        QVERIFY(!ups.commands().contains("C"));
        QCOMPARE(ups.commands().count("T"), 1);
    }

private:
    UpsSimulator ups;
};

TOLVANE_TEST_MAIN(TestScheduleUps)
#include "tst_schedule_ups.moc"
