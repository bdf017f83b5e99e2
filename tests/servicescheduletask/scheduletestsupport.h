/*
 * Helpers for the schedule-task tests: an exact timestamp parser, direct writes and reads of
 * schedule_task through the default database connection, and a runner that records each action
 * request. Tests seed rows with storeTask before building a model, and read columns back with
 * storedValue afterwards.
 */
#pragma once

#include "servicescheduletask/scheduleactionrunner.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ScheduleTest {

// The text needs milliseconds, as in "2026-12-13 10:00:00.400"; without them the format does not
// match and the result is an invalid QDateTime.
inline QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Stores a task the way the desktop program does and returns its id.
inline int storeTask(const QString &dateTime, int cycle, const QString &time, int action, bool enable)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("insert into schedule_task(dateTime, cycle, time, action, enable) "
                                 "values(?, ?, ?, ?, ?)"));
    query.addBindValue(dateTime);
    query.addBindValue(cycle);
    query.addBindValue(time);
    query.addBindValue(action);
    query.addBindValue(enable);
    if (!query.exec())
        return -1;
    return query.lastInsertId().toInt();
}

// The field is spliced into the SQL text, not bound, so it must be a column name; a failed query
// or a missing id gives an invalid QVariant.
inline QVariant storedValue(int id, const char *field)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("select %1 from schedule_task where id = ?").arg(QLatin1String(field)));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

// Records every call in order, e.g. "setSelfTest(2,0)". Like the shutdown
// service, it ignores a countdown request while its countdown runs.
class RecordingRunner : public ScheduleActionRunner
{
public:
    void setSelfTest(int type, int time) override
    {
        calls << QStringLiteral("setSelfTest(%1,%2)").arg(type).arg(time);
    }

    void setShutdown(bool shutdown, int time) override
    {
        calls << QStringLiteral("setShutdown(%1,%2)").arg(shutdown ? "true" : "false").arg(time);
    }

    void startShutdown(int minutes) override
    {
        calls << QStringLiteral("startShutdown(%1)").arg(minutes);
        // Countdown is held in seconds: startShutdown(2) sets 120, and zero or less sets 10;
        // countdownsStarted counts only accepted requests, while calls also lists ignored ones.
        if (countdown > 0)
            return;
        countdown = minutes > 0 ? minutes * 60 : 10;
        ++countdownsStarted;
    }

    QStringList calls;
    int countdown = 0;
    int countdownsStarted = 0;
};

} // namespace ScheduleTest
