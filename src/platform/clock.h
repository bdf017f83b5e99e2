#pragma once

#include <QDateTime>

#include <functional>

// The source of "now" for a component that keeps time (alarm list, self-test
// log, daily report, schedule). Empty means the system clock; tests put a
// clock of their own in its place.
using Clock = std::function<QDateTime()>;

inline QDateTime clockNow(const Clock &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}
