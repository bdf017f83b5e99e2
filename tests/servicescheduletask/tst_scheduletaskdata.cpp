/*
 * Pins down ScheduleTaskData's static due-time rule and its property object. nextDateTime takes a
 * cycle, the date a task was added, its time of day and the current moment; the table rows trace
 * each cycle through ordinary days, month ends, a daylight-saving gap and invalid input, and daily
 * rows are also checked against nextDailyDateTime. Other slots check that the overload without a
 * current moment uses the system clock, that the enum integers stay fixed, and that the four
 * properties start empty and signal only on a real change.
 */
#include "common/testsupport.h"
#include "servicescheduletask/scheduletaskdata.h"

#include <QSignalSpy>

namespace {

// Parses a moment with milliseconds, so rows can place now a fraction past a whole second; text
// that does not fit the format gives an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Whole-second form for added dates and expected results, the precision tasks are stored in.
QDateTime when(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A task's time of day; the invalid-time rows build QTime() and QTime(25, 0) directly instead.
QTime clock(const char *text)
{
    return QTime::fromString(QString::fromLatin1(text), QStringLiteral("hh:mm:ss"));
}

} // namespace

// Runs with TZ=Europe/Berlin (see CMakeLists.txt) so that the daylight-saving
// gap is a known hour.
class TestScheduleTaskData : public QObject
{
    Q_OBJECT
private slots:
    void nextDateTime_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("expected");

        // 2026-12-13 is a Sunday.
        const QDateTime sunday = at("2026-12-13 10:00:00.400");
        const QDateTime addedSunday = when("2026-11-01 17:30:00");
        const QDateTime none;

        // The now of 10:00:00.400 is already past 10:00:00, so a due time equal to the current
        // second rolls to the next day, while 10:00:01 is still ahead and falls today.
        QTest::newRow("daily, this second is no longer ahead")
            << sunday << 1 << addedSunday << clock("10:00:00") << when("2026-12-14 10:00:00");
        QTest::newRow("daily, next second")
            << sunday << 1 << addedSunday << clock("10:00:01") << when("2026-12-13 10:00:01");
        QTest::newRow("daily, earlier today")
            << sunday << 1 << addedSunday << clock("09:59:59") << when("2026-12-14 09:59:59");
        QTest::newRow("daily, across the year")
            << at("2026-12-31 23:00:00.000") << 1 << addedSunday << clock("22:00:00") << when("2027-01-01 22:00:00");
        // Cycle 0 gets the same answer as cycle 1, with the date coming from now rather than from
        // anything stored.
        QTest::newRow("one-shot follows the daily rule")
            << sunday << 0 << addedSunday << clock("10:00:00") << when("2026-12-14 10:00:00");
        QTest::newRow("one-shot later today")
            << sunday << 0 << addedSunday << clock("23:59:59") << when("2026-12-13 23:59:59");

        // Weekly tasks repeat on the added date's weekday: added on Wednesday 12-09 and seen on
        // Sunday 12-13, the next Wednesday is 12-16.
        QTest::newRow("weekly, added on a Wednesday")
            << sunday << 2 << when("2026-12-09 08:00:00") << clock("09:00:00") << when("2026-12-16 09:00:00");
        QTest::newRow("weekly, target later in the week")
            << at("2026-12-14 10:00:00.000") << 2 << when("2026-12-04 08:00:00") << clock("09:00:00")
            << when("2026-12-18 09:00:00");
        // On the matching weekday the time of day decides: 11:00 is ahead of 10:00:00.400 and
        // falls today, while 08:00 and the current second 10:00:00 move a week on, to 12-20.
        QTest::newRow("weekly, on the day, still ahead")
            << sunday << 2 << addedSunday << clock("11:00:00") << when("2026-12-13 11:00:00");
        QTest::newRow("weekly, on the day, passed")
            << sunday << 2 << addedSunday << clock("08:00:00") << when("2026-12-20 08:00:00");
        QTest::newRow("weekly, on the day, this second")
            << sunday << 2 << addedSunday << clock("10:00:00") << when("2026-12-20 10:00:00");

        // Monthly tasks repeat on the added date's day of month: day 20 is still ahead in
        // December, while day 5 has passed and moves to 2027-01-05.
        QTest::newRow("monthly, before the day")
            << sunday << 3 << when("2026-01-20 07:00:00") << clock("08:00:00") << when("2026-12-20 08:00:00");
        QTest::newRow("monthly, after the day")
            << sunday << 3 << when("2026-01-05 07:00:00") << clock("08:00:00") << when("2027-01-05 08:00:00");
        QTest::newRow("monthly, on the day, still ahead")
            << sunday << 3 << when("2026-06-13 07:00:00") << clock("12:00:00") << when("2026-12-13 12:00:00");
        QTest::newRow("monthly, on the day, passed")
            << sunday << 3 << when("2026-06-13 07:00:00") << clock("08:00:00") << when("2027-01-13 08:00:00");
        // These rows fix month-end results: day 31 seen on 2027-01-31 after its time gives
        // 2027-02-28, day 31 seen on 2027-02-10 gives 2027-03-03, and day 30 seen on 2027-01-31
        // gives 2027-03-02.
        QTest::newRow("monthly, on the 31st, passed, next month shorter")
            << at("2027-01-31 10:00:00.000") << 3 << when("2026-12-31 07:00:00") << clock("08:00:00")
            << when("2027-02-28 08:00:00");
        QTest::newRow("monthly, the 31st runs on past a short month")
            << at("2027-02-10 10:00:00.000") << 3 << when("2026-12-31 07:00:00") << clock("08:00:00")
            << when("2027-03-03 08:00:00");
        QTest::newRow("monthly, after the day, following month shorter")
            << at("2027-01-31 10:00:00.000") << 3 << when("2026-12-30 07:00:00") << clock("08:00:00")
            << when("2027-03-02 08:00:00");

        // Each of these rows expects an invalid result: cycles outside 0 to 3, a time that is not
        // valid, and weekly or monthly tasks with no added date to take a weekday or day of month
        // from.
        QTest::newRow("cycle 4") << sunday << 4 << addedSunday << clock("11:00:00") << none;
        QTest::newRow("negative cycle") << sunday << -1 << addedSunday << clock("11:00:00") << none;
        QTest::newRow("invalid time, daily") << sunday << 1 << addedSunday << QTime() << none;
        QTest::newRow("invalid time, monthly") << sunday << 3 << addedSunday << QTime(25, 0) << none;
        QTest::newRow("weekly without an added date") << sunday << 2 << none << clock("11:00:00") << none;
        QTest::newRow("monthly without an added date") << sunday << 3 << none << clock("11:00:00") << none;
        // A daily task uses only its time, so an invalid added date still gives today's 11:00.
        QTest::newRow("daily needs no added date")
            << sunday << 1 << none << clock("11:00:00") << when("2026-12-13 11:00:00");

        // 2026-03-29: the clocks go from 02:00 to 03:00.
        QTest::newRow("daily, time lost to daylight saving")
            << at("2026-03-28 12:00:00.000") << 1 << addedSunday << clock("02:30:00") << when("2026-03-29 03:00:00");
        // 02:30 does not exist on 2026-03-29, and the row before expects the first moment after
        // the gap, 03:00; on the next day 02:30 exists again and is used as stored.
        QTest::newRow("daily, the day after the gap")
            << at("2026-03-29 03:00:00.000") << 1 << addedSunday << clock("02:30:00") << when("2026-03-30 02:30:00");
    }

    // Validity is compared first, so rows that expect none accept any invalid result; for daily
    // rows the daily-only helper must agree with the general one.
    void nextDateTime()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, cycle);
        QFETCH(QDateTime, added);
        QFETCH(QTime, time);
        QFETCH(QDateTime, expected);

        const QDateTime next = ScheduleTaskData::nextDateTime(cycle, added, time, now);
        QCOMPARE(next.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(next, expected);
        if (cycle == ScheduleTaskData::EveryDay)
            QCOMPARE(ScheduleTaskData::nextDailyDateTime(time, now), next);
    }

    // Without a current moment the system time is used: a time one minute ahead must come back
    // with exactly that time of day, later than now and at most 24 hours away, which still holds
    // when the minute wraps past midnight.
    void systemClockIsTheDefault()
    {
        const QTime inAMinute = QTime::currentTime().addSecs(60);
        const QDateTime next = ScheduleTaskData::nextDateTime(ScheduleTaskData::EveryDay, QDateTime(), inAMinute);
        QVERIFY(next.isValid());
        QVERIFY(next > QDateTime::currentDateTime());
        QVERIFY(QDateTime::currentDateTime().secsTo(next) <= 24 * 3600);
        QCOMPARE(next.time(), inAMinute);
    }

    // Cycles and actions are kept as plain integers in the schedule table and in the test rows, so
    // their enum values are pinned here.
    void enumValues()
    {
        const QMetaEnum cycles = QMetaEnum::fromType<ScheduleTaskData::ScheduleTaskCycle>();
        QCOMPARE(cycles.keyToValue("OneShoot"), 0);
        QCOMPARE(cycles.keyToValue("EveryMonth"), 3);
        const QMetaEnum actions = QMetaEnum::fromType<ScheduleTaskData::ScheduleTaskAction>();
        QCOMPARE(actions.keyToValue("SelfTestToEOD"), 1);
        QCOMPARE(actions.keyToValue("PowerOff"), 3);
    }

    // Defaults are zero, an empty time string and disabled. The loop sets the same four values
    // twice through the property system; each setter emits only on the first round, so every spy
    // counts one.
    void propertiesSignalOnlyChanges()
    {
        ScheduleTaskData task;
        QCOMPARE(task.cycle(), 0);
        QCOMPARE(task.time(), QString());
        QCOMPARE(task.action(), 0);
        QCOMPARE(task.enable(), false);

        QSignalSpy cycle(&task, &ScheduleTaskData::cycleChanged);
        QSignalSpy time(&task, &ScheduleTaskData::timeChanged);
        QSignalSpy action(&task, &ScheduleTaskData::actionChanged);
        QSignalSpy enable(&task, &ScheduleTaskData::enableChanged);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(task.setProperty("cycle", 2));
            QVERIFY(task.setProperty("time", QStringLiteral("08:30:00")));
            QVERIFY(task.setProperty("action", 3));
            QVERIFY(task.setProperty("enable", true));
        }
        QCOMPARE(cycle.count(), 1);
        QCOMPARE(time.count(), 1);
        QCOMPARE(action.count(), 1);
        QCOMPARE(enable.count(), 1);
        QCOMPARE(task.property("time").toString(), QStringLiteral("08:30:00"));
        QCOMPARE(task.property("enable").toBool(), true);
    }
};

TOLVANE_TEST_MAIN(TestScheduleTaskData)
#include "tst_scheduletaskdata.moc"
