#include "servicescheduletask/scheduletaskdata.h"

class ScheduleTaskDataPrivate
{
public:
    int cycle = 0;
    QString time;
    int action = 0;
    bool enable = false;
};

namespace {

QTime wholeSeconds(const QTime &time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

// The task time is still ahead when at least one whole second lies between
// now's time of day and it; the task's own second has already begun.
bool stillAhead(const QTime &taskTime, const QDateTime &now)
{
    return wholeSeconds(now.time()).secsTo(wholeSeconds(taskTime)) > 0;
}

// taskTime on the given day. A local time that the clock skips (the hour lost
// when daylight saving starts) does not exist; the task then runs at the first
// minute after the gap rather than never.
QDateTime runAt(const QDate &date, const QTime &taskTime)
{
    QDateTime result(date, taskTime);
    for (int minutes = 1; !result.isValid() && minutes <= 180; ++minutes) {
        const QTime later = taskTime.addSecs(minutes * 60);
        if (later < taskTime)
            break;
        result = QDateTime(date, later);
    }
    return result;
}

QDateTime nextWeekly(const QDateTime &taskDateTime, const QTime &taskTime, const QDateTime &now)
{
    const int target = taskDateTime.date().dayOfWeek();
    const int today = now.date().dayOfWeek();
    int days = 0;
    if (today < target)
        days = target - today;
    else if (today > target)
        days = 7 - (today - target);
    else
        days = stillAhead(taskTime, now) ? 0 : 7;
    return runAt(now.date().addDays(days), taskTime);
}

QDateTime nextMonthly(const QDateTime &taskDateTime, const QTime &taskTime, const QDateTime &now)
{
    const QDate date = now.date();
    const int target = taskDateTime.date().day();
    const int today = date.day();
    // Counting in days from today: a target beyond the end of a short month
    // runs on into the month after.
    if (today < target)
        return runAt(date.addDays(target - today), taskTime);
    if (today > target)
        return runAt(date.addDays(date.daysInMonth() - today + target), taskTime);
    return runAt(stillAhead(taskTime, now) ? date : date.addMonths(1), taskTime);
}

} // namespace

ScheduleTaskData::ScheduleTaskData(QObject *parent)
    : QObject(parent)
    , d(new ScheduleTaskDataPrivate)
{
}

ScheduleTaskData::~ScheduleTaskData()
{
    delete d;
}

int ScheduleTaskData::cycle() const
{
    return d->cycle;
}

void ScheduleTaskData::setCycle(int cycle)
{
    if (d->cycle == cycle)
        return;
    d->cycle = cycle;
    emit cycleChanged();
}

QString ScheduleTaskData::time() const
{
    return d->time;
}

void ScheduleTaskData::setTime(const QString &time)
{
    if (d->time == time)
        return;
    d->time = time;
    emit timeChanged();
}

int ScheduleTaskData::action() const
{
    return d->action;
}

void ScheduleTaskData::setAction(int action)
{
    if (d->action == action)
        return;
    d->action = action;
    emit actionChanged();
}

bool ScheduleTaskData::enable() const
{
    return d->enable;
}

void ScheduleTaskData::setEnable(bool enable)
{
    if (d->enable == enable)
        return;
    d->enable = enable;
    emit enableChanged();
}

QDateTime ScheduleTaskData::nextDailyDateTime(const QTime &taskTime)
{
    return nextDailyDateTime(taskTime, QDateTime::currentDateTime());
}

QDateTime ScheduleTaskData::nextDailyDateTime(const QTime &taskTime, const QDateTime &now)
{
    if (!taskTime.isValid() || !now.isValid())
        return QDateTime();
    return runAt(stillAhead(taskTime, now) ? now.date() : now.date().addDays(1), taskTime);
}

QDateTime ScheduleTaskData::nextDateTime(int cycle, const QDateTime &taskDateTime, const QTime &taskTime)
{
    return nextDateTime(cycle, taskDateTime, taskTime, QDateTime::currentDateTime());
}

QDateTime ScheduleTaskData::nextDateTime(int cycle, const QDateTime &taskDateTime, const QTime &taskTime,
                                         const QDateTime &now)
{
    if (!taskTime.isValid() || !now.isValid())
        return QDateTime();
    switch (cycle) {
    case OneShoot:
    case EveryDay:
        return nextDailyDateTime(taskTime, now);
    case EveryWeek:
        // The weekday and the day of the month come from the date the task was
        // added; without a readable one there is no day to run on.
        return taskDateTime.isValid() ? nextWeekly(taskDateTime, taskTime, now) : QDateTime();
    case EveryMonth:
        return taskDateTime.isValid() ? nextMonthly(taskDateTime, taskTime, now) : QDateTime();
    default:
        return QDateTime();
    }
}
