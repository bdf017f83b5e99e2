#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The daily report's parts that do not depend on mail: when it is due, and
// its workbook of one day's readings.
namespace DailyReport {

// Decides on each tick of the one-second check whether the report is due.
// It is due once per day, at the first tick at or after the set time, so a
// tick that comes late or skips a second does not lose the day's report.
// A set time that had passed before the check started is not caught up.
class Trigger
{
public:
    // The day on which the set time of day passed since the previous tick (or
    // the start of the check), when no report has gone out for that day yet;
    // otherwise a null date. The report then covers the day before it. An
    // invalid time is never due. Without a start, the first tick only takes
    // its bearings.
    QDate due(const QDateTime &now, const QTime &dailyTime);
    // The check starts (again) at now: the first tick sends when the set time
    // passed since then.
    void start(const QDateTime &now) { m_lastTick = now; }

private:
    QDateTime m_lastTick;
    QDate m_lastReportDay;
};

// Where the report's workbook, record.xlsx, lies below the data root: in its
// data folder, which belongs to the account that runs the program (in an
// installation the data root is the program folder, which is root's).
QString workbookPath(const QString &dataRoot);

// Writes the readings of `day` (table device_data, 00:00:00 to 23:59:59) as a
// one-sheet workbook to `path`: a header row, then one row per reading, every
// cell centred, columns 1 to 7 of width 20. The workbook replaces the file
// only when it is complete; `contents` receives its bytes. False when it
// could not be written.
bool build(const QString &path, const QDate &day, QByteArray *contents);

} // namespace DailyReport
