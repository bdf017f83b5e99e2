#pragma once

#include <QDateTime>

#include <functional>

// The source of "now" for the schedule. Empty means the system clock; tests
// put a clock of their own in its place.
using ScheduleClock = std::function<QDateTime()>;

inline QDateTime scheduleNow(const ScheduleClock &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}
