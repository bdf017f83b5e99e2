/*
 * Drives ServiceScheduleTask with an injected clock and action runner, so each test decides what
 * time every tick sees and records which actions it issues. startAt builds a fresh scheduler on
 * the fake clock and starts it, then tickAt moves the clock and calls tick by hand, and the
 * runner's call list is compared after each step. Tasks live in the shared database, and a second
 * SQLite connection to the same file stands in for another program that changes the table between
 * ticks. The last two tests use the real timer on a clock that advances with elapsed time.
 */
#include "common/fakeplatform.h"
#include "common/fakeshutdownlink.h"
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "scheduletestsupport.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/scheduletaskdata.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <atomic>
#include <memory>

using namespace ScheduleTest;

namespace {

// The added date for every stored task; each task here is daily or one-shot, so its due time comes
// from its time of day.
const char kAdded[] = "2026-12-13 10:00:00"; // a Sunday

// A second connection to the same file, as the other program has.
QSqlDatabase otherProgram()
{
    // The connection is made and opened only once under its own name and is reused afterwards; the
    // open result is not checked here, so initTestCase checks it.
    const QString name = QStringLiteral("other-program");
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QSqlDatabase::database().databaseName());
        db.open();
    }
    return QSqlDatabase::database(name);
}

// Runs the SQL on the second connection and logs both the statement and the driver's error on
// failure, so a failing row shows why.
bool execElsewhere(const QString &sql)
{
    QSqlQuery query(otherProgram());
    if (!query.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Hands the power-off task to a real shutdown countdown.
class CountdownRunner : public RecordingRunner
{
public:
    // The ServiceShutdown is not owned and must outlive the runner, as the stack objects in
    // powerOffTaskMeetsARealCountdown do.
    explicit CountdownRunner(ServiceShutdown *shutdown)
        : shutdown(shutdown)
    {
    }

    // Records the call first, in RecordingRunner's format, then starts the real countdown.
    void startShutdown(int minutes) override
    {
        calls << QStringLiteral("startShutdown(%1)").arg(minutes);
        shutdown->startShutdown(minutes);
    }

    ServiceShutdown *shutdown;
};

} // namespace

class TestServiceScheduleTask : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        QVERIFY(otherProgram().isOpen());
    }

    // Each test starts from empty tables, a fresh runner and a zero read count; cleanup destroys
    // the scheduler so no timer or model outlives its test.
    void init()
    {
        TestSupport::clearTables();
        runner = RecordingRunner();
        clockReads = 0;
    }

    void cleanup()
    {
        scheduler.reset();
    }

    // Action integers 0 to 3 map to the recorded calls below, and 9 is outside the actions and
    // must produce no call.
    void taskRunsInItsSecond_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("10-second self-test") << 0 << QStringList{"setSelfTest(2,0)"};
        QTest::newRow("self-test to battery low") << 1 << QStringList{"setSelfTest(3,0)"};
        QTest::newRow("UPS power on") << 2 << QStringList{"setShutdown(false,0)"};
        QTest::newRow("power off") << 3 << QStringList{"startShutdown(0)"};
        QTest::newRow("unknown action") << 9 << QStringList{};
    }

    // The tick at 11:59:59.999 is still in the previous second; the one at 12:00:00.010 runs the
    // task and reads the clock exactly once. The next day's 12:00:00 runs it again, and a daily
    // task stays enabled.
    void taskRunsInItsSecond()
    {
        QFETCH(int, action);
        QFETCH(QStringList, calls);
        const int id = storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", action, true);
        startAt("2026-12-13 11:59:58.500");

        tickAt("2026-12-13 11:59:59.999");
        QCOMPARE(runner.calls, QStringList());

        const int readsBefore = clockReads;
        tickAt("2026-12-13 12:00:00.010");
        QCOMPARE(runner.calls, calls);
        QCOMPARE(clockReads, readsBefore + 1);

        tickAt("2026-12-13 12:00:01.010");
        tickAt("2026-12-14 11:59:59.010");
        QCOMPARE(runner.calls, calls);
        tickAt("2026-12-14 12:00:00.010");
        QCOMPARE(runner.calls, calls + calls);
        QCOMPARE(storedValue(id, "enable").toBool(), true);
    }

    void oneShotTaskIsSwitchedOffAfterItRan_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("self-test") << 0 << QStringList{"setSelfTest(2,0)"};
        QTest::newRow("unknown action") << 9 << QStringList{};
    }

    // After its due second a one-shot task is disabled in the table and in the model, even when
    // its action was unknown and nothing was sent, and later days never run it again.
    void oneShotTaskIsSwitchedOffAfterItRan()
    {
        QFETCH(int, action);
        QFETCH(QStringList, calls);
        const int id = storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:00", action, true);
        startAt("2026-12-13 11:00:00.000");

        tickAt("2026-12-13 12:00:00.500");
        QCOMPARE(runner.calls, calls);
        QCOMPARE(storedValue(id, "enable").toBool(), false);
        QCOMPARE(scheduler->model()->data(scheduler->model()->index(0, 0), 261).toBool(), false);

        for (const char *later : {"2026-12-13 12:00:01.500", "2026-12-14 12:00:00.500", "2026-12-15 12:00:00.500"})
            tickAt(later);
        QCOMPARE(runner.calls, calls);
    }

    // Enabling it at 13:00 counts from that moment, so today's 12:00, already past, does not run;
    // the first run is 12:00 the next day.
    void switchedOffTaskRunsOnlyOnceSwitchedOn()
    {
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::SelfTest10S, false);
        startAt("2026-12-13 11:00:00.000");
        tickAt("2026-12-13 12:00:00.000");
        QCOMPARE(runner.calls, QStringList());

        nowValue = at("2026-12-13 13:00:00.000");
        QVERIFY(scheduler->model()->setData(scheduler->model()->index(0, 0), true, 261));
        tickAt("2026-12-13 13:00:01.000");
        tickAt("2026-12-14 11:59:59.000");
        QCOMPARE(runner.calls, QStringList());
        tickAt("2026-12-14 12:00:00.000");
        QCOMPARE(runner.calls, QStringList{"setSelfTest(2,0)"});
    }

    // A single tick at 12:00:00.900 covers both 11:59:59 and 12:00:00: rows 1, 2 and 4 run in row
    // order, so the 11:59:59 task goes last, and row 3 at 12:00:01 waits for the next tick.
    void tasksDueInOneTickRunInRowOrder()
    {
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::PowerOn, true);
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::SelfTest10S, true);
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:01", ScheduleTaskData::PowerOff, true);
        storeTask(kAdded, ScheduleTaskData::EveryDay, "11:59:59", ScheduleTaskData::SelfTestToEOD, true);
        startAt("2026-12-13 11:59:58.000");

        // The tick that should have seen 11:59:59 came late.
        tickAt("2026-12-13 12:00:00.900");
        QCOMPARE(runner.calls,
                 QStringList({"setShutdown(false,0)", "setSelfTest(2,0)", "setSelfTest(3,0)"}));
        tickAt("2026-12-13 12:00:01.900");
        QCOMPARE(runner.calls.mid(3), QStringList{"startShutdown(0)"});
    }

    // The jump forward runs the missed 12:00 task once; after the clock goes back, ticking
    // 12:00:00 again does not repeat it that day, and the next day runs it normally.
    void clockJumpRunsATaskOnce()
    {
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::SelfTest10S, true);
        startAt("2026-12-13 11:00:00.000");
        tickAt("2026-12-13 11:00:01.000");

        // Asleep from 11:00 to 15:00.
        tickAt("2026-12-13 15:00:00.000");
        QCOMPARE(runner.calls, QStringList{"setSelfTest(2,0)"});
        tickAt("2026-12-13 15:00:01.000");
        // The clock is set back past the due time: no second run for it.
        tickAt("2026-12-13 11:59:59.000");
        tickAt("2026-12-13 12:00:00.000");
        QCOMPARE(runner.calls.size(), 1);

        tickAt("2026-12-14 12:00:00.000");
        QCOMPARE(runner.calls.size(), 2);
    }

    void deletedRowRunsNoOtherTaskEarly_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("deleted in the list") << false;
        QTest::newRow("deleted by another program") << true;
    }

    // Removing the first row, through the model or from the other connection, must not move the
    // 13:00 power-off onto the 12:00 slot the deleted row held; nothing runs until 13:00.
    void deletedRowRunsNoOtherTaskEarly()
    {
        QFETCH(bool, elsewhere);
        const int first = storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::SelfTest10S, true);
        storeTask(kAdded, ScheduleTaskData::EveryDay, "13:00:00", ScheduleTaskData::PowerOff, true);
        startAt("2026-12-13 11:00:00.000");
        tickAt("2026-12-13 11:00:01.000");

        nowValue = at("2026-12-13 11:30:00.000");
        if (elsewhere)
            QVERIFY(execElsewhere(QStringLiteral("delete from schedule_task where id = %1").arg(first)));
        else
            scheduler->model()->delTask(0);

        for (const char *time : {"2026-12-13 11:30:01.000", "2026-12-13 12:00:00.000", "2026-12-13 12:00:01.000",
                                 "2026-12-13 12:59:59.000"})
            tickAt(time);
        QCOMPARE(runner.calls, QStringList());
        tickAt("2026-12-13 13:00:00.000");
        QCOMPARE(runner.calls, QStringList{"startShutdown(0)"});
    }

    // The stored tasks are a disabled daily self-test and an enabled one-shot power-off, both at
    // 12:00; each update has no where clause and so changes both rows.
    void changeByAnotherProgramIsNoticedWithinATick_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("switched off") << "update schedule_task set enable = 0" << QStringList{};
        QTest::newRow("moved later") << "update schedule_task set time = '12:00:30'" << QStringList{};
        // The inserted one-shot is due at 11:59:30, between the tick at 11:00:01 and the one at
        // 12:00:00, and the expected calls show it still runs, after row 2's power-off.
        QTest::newRow("another task added")
            << "insert into schedule_task(dateTime, cycle, time, action, enable) "
               "values('2026-12-13 11:00:00', 0, '11:59:30', 2, 1)"
            << QStringList({"startShutdown(0)", "setShutdown(false,0)"});
        QTest::newRow("switched on") << "update schedule_task set enable = 1"
                                     << QStringList({"setSelfTest(2,0)", "startShutdown(0)"});
    }

    void changeByAnotherProgramIsNoticedWithinATick()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, calls);
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::SelfTest10S, false);
        storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:00", ScheduleTaskData::PowerOff, true);
        startAt("2026-12-13 11:00:00.000");
        tickAt("2026-12-13 11:00:01.000");

        // The change lands one second before the due time and must already count at the 12:00:00
        // tick.
        nowValue = at("2026-12-13 11:59:59.000");
        QVERIFY(execElsewhere(sql));
        tickAt("2026-12-13 12:00:00.000");
        QCOMPARE(runner.calls, calls);
    }

    // The runner's countdown fields show that the second power-off request reaches the runner but
    // does not start a second countdown; both one-shot tasks are disabled regardless.
    void powerOffWhileACountdownRuns()
    {
        const int first = storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:00", ScheduleTaskData::PowerOff, true);
        const int second = storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:05", ScheduleTaskData::PowerOff, true);
        startAt("2026-12-13 11:59:59.000");

        tickAt("2026-12-13 12:00:00.000");
        QCOMPARE(runner.countdown, 10);
        tickAt("2026-12-13 12:00:05.000");
        // The request goes out; the running countdown ignores it.
        QCOMPARE(runner.calls, QStringList({"startShutdown(0)", "startShutdown(0)"}));
        QCOMPARE(runner.countdownsStarted, 1);
        QCOMPARE(storedValue(first, "enable").toBool(), false);
        QCOMPARE(storedValue(second, "enable").toBool(), false);
    }

    // The settings leave only the operating-system power-off step, so the fake power object counts
    // one call. The countdown runner replaces the recording runner before the first tick.
    void powerOffTaskMeetsARealCountdown()
    {
        FakeSystemPower power;
        FakeWindowList windows;
        Settings *settings = Settings::instance();
        settings->setSettings(Settings::ShutdownUPSOff, false);
        settings->setSettings(Settings::ShutdownExec, false);
        settings->setSettings(Settings::ShutdownOsOff, true);
        FakeShutdownLink link;
        ServiceShutdown shutdown(&link);
        QSignalSpy started(&shutdown, &ServiceShutdown::shutdownStarted);
        QSignalSpy left(&shutdown, &ServiceShutdown::shutdownTimeChanged);
        CountdownRunner countdownRunner(&shutdown);

        const int first = storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:00", ScheduleTaskData::PowerOff, true);
        const int second = storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:05", ScheduleTaskData::PowerOff, true);
        startAt("2026-12-13 11:59:59.500");
        scheduler->setActionRunner(&countdownRunner);

        // Both run their one-second ticks side by side.
        QDateTime second0 = at("2026-12-13 12:00:00.500");
        // Thirteen ticks from 12:00:00.500 to 12:00:12.500, each followed by one shutdown timer
        // step: the countdown starts at 10, reports the time left ten times down to 0 and then
        // powers off once, and the 12:00:05 request arrives while it runs.
        for (int i = 0; i <= 12; ++i) {
            tickAt(qPrintable(second0.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
            shutdown.onTimerTimeout();
        }
        QCOMPARE(countdownRunner.calls, QStringList({"startShutdown(0)", "startShutdown(0)"}));
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.first().at(0).toInt(), 10);
        QCOMPARE(left.count(), 10);
        QCOMPARE(left.last().at(0).toInt(), 0);
        QCOMPARE(power.calls, 1);
        QCOMPARE(storedValue(first, "enable").toBool(), false);
        QCOMPARE(storedValue(second, "enable").toBool(), false);
    }

    // The tick at 11:59:59.700 leaves 12:00:00 pending; after the task is added at 12:00:00.200
    // the next tick comes at 12:00:01.200 and runs the overdue power-on first, then the new
    // 12:00:01 self-test, and nothing runs a second later.
    void taskAddedJustBeforeItsSecondStillRuns()
    {
        storeTask(kAdded, ScheduleTaskData::EveryDay, "12:00:00", ScheduleTaskData::PowerOn, true);
        startAt("2026-12-13 11:59:58.700");
        tickAt("2026-12-13 11:59:59.700");

        // Edits between the last tick and the due second delay the next tick.
        nowValue = at("2026-12-13 12:00:00.200");
        scheduler->model()->addTask(
            QVariantMap{{"cycle", 0}, {"time", "12:00:01"}, {"action", 0}, {"enable", true}});
        tickAt("2026-12-13 12:00:01.200");
        QCOMPARE(runner.calls, QStringList({"setShutdown(false,0)", "setSelfTest(2,0)"}));
        tickAt("2026-12-13 12:00:02.200");
        QCOMPARE(runner.calls.size(), 2);
    }

    // The real one-second timer, on a clock that runs at the system clock's
    // pace from half a second before the task's second.
    void timerTicksOnItsOwnAfterStart()
    {
        // The clock starts half a second before 12:00:00 and advances with elapsed real time, so
        // the timer has to run the task within a few seconds and then disable it.
        const QDateTime start = at("2026-12-13 11:59:59.500");
        QElapsedTimer elapsed;
        elapsed.start();
        scheduler.reset(new ServiceScheduleTask);
        scheduler->setClock([start, elapsed] { return start.addMSecs(elapsed.elapsed()); });
        scheduler->setActionRunner(&runner);
        const int id = storeTask(kAdded, ScheduleTaskData::OneShoot, "12:00:00", ScheduleTaskData::SelfTest10S, true);
        scheduler->start();
        QTRY_COMPARE_WITH_TIMEOUT(runner.calls, QStringList{"setSelfTest(2,0)"}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(storedValue(id, "enable").toBool(), false, 2000);
    }

    // With no task waiting the tick rests (a tick reads the clock once, so
    // the clock goes unread), and a task added by the other program or here
    // still runs in its second; once none waits, the tick rests again.
    void restingTickWakesForNewTasks()
    {
        const QDateTime start = at("2026-12-13 11:59:00.000");
        QElapsedTimer elapsed;
        elapsed.start();
        // Counts every clock read from the scheduler.
        std::atomic<int> reads{0};
        const auto now = [start, elapsed] { return start.addMSecs(elapsed.elapsed()); };
        scheduler.reset(new ServiceScheduleTask);
        scheduler->setClock([now, &reads] {
            ++reads;
            return now();
        });
        scheduler->setActionRunner(&runner);
        scheduler->start();
        // Two seconds ahead, in whole seconds as tasks are stored.
        const auto soon = [now] {
            // Drops the milliseconds because tasks are stored to the second; two seconds ahead
            // gives the scheduler time to see the change before the due second.
            const QTime t = now().addSecs(2).time();
            return QTime(t.hour(), t.minute(), t.second());
        };
        // Waits 1.3 seconds, longer than one tick, and holds only if no clock read happened, which
        // is how a resting tick shows.
        const auto quiet = [&reads] {
            const int before = reads;
            QTest::qWait(1300);
            return reads == before;
        };
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 5000);

        // A one-shot task two seconds ahead, stored by the other program.
        const QTime due = soon();
        QVERIFY(execElsewhere(QStringLiteral("insert into schedule_task (cycle, dateTime, time, action, enable) "
                                             "values (0, '%1', '%2', 0, 1)")
                                  .arg(now().toString("yyyy-MM-dd hh:mm:ss"), due.toString("hh:mm:ss"))));
        QTRY_COMPARE_WITH_TIMEOUT(runner.calls, QStringList{"setSelfTest(2,0)"}, 5000);
        // The run must not come before the due second on the same clock.
        QVERIFY(now().time() >= due);
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 5000);

        // One stored here.
        const QTime next = soon();
        scheduler->model()->addTask(QVariantMap{{"cycle", 0}, {"time", next}, {"action", 2}, {"enable", true}});
        QTRY_COMPARE_WITH_TIMEOUT(runner.calls, (QStringList{"setSelfTest(2,0)", "setShutdown(false,0)"}), 5000);
        QVERIFY(now().time() >= next);
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 5000);
    }

private:
    // The fake clock counts each read and returns nowValue, so tickAt decides the time seen; the
    // runner is set before start so no tick can run without it.
    void startAt(const char *time)
    {
        nowValue = at(time);
        scheduler.reset(new ServiceScheduleTask);
        scheduler->setClock([this] {
            ++clockReads;
            return nowValue;
        });
        scheduler->setActionRunner(&runner);
        scheduler->start();
    }

    // nowValue is set before tick so that the single clock read in that tick sees it.
    void tickAt(const char *time)
    {
        nowValue = at(time);
        scheduler->tick();
    }

    // Recreated by startAt and by the timer tests, and destroyed in cleanup.
    std::unique_ptr<ServiceScheduleTask> scheduler;
    RecordingRunner runner;
    QDateTime nowValue;
    int clockReads = 0;
};

TOLVANE_TEST_MAIN(TestServiceScheduleTask)
#include "tst_servicescheduletask.moc"
