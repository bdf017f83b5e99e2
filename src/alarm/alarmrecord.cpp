/*
 * Reads the alarm table to find, for each code, the order and time of its latest row. For alarm
 * codes it also finds the first row stored after the code's end code last appeared. isRaised
 * compares the latest rows of an alarm and of its end code, and raised lists the raised alarms
 * sorted by when they were raised. read builds the record from the database in two queries; addRow
 * builds the same record one row at a time.
 */
#include "alarm/alarmrecord.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "log/logcategories.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Same values as Alarm's group1Base and clearedOffset; the two must match.
constexpr int FaultBase = 0x10000;
constexpr int FaultEndOffset = 500;

QDateTime rowTime(const QVariant &text)
{
    // Same pattern Alarm writes with; text that does not parse gives an invalid QDateTime.
    return QDateTime::fromString(text.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

int AlarmRecord::endCode(int code)
{
    switch (code) {
    case Alarm::CommLost:
        return Alarm::CommNormal;
    case Alarm::MainsFault:
        return Alarm::MainsNormal;
    case Alarm::BattVolLow:
        return Alarm::BattVolNormal;
    case Alarm::UPSFault:
        return Alarm::UPSNormal;
    default:
        break;
    }
    // Fault codes below the cleared range map to their cleared code, e.g. 65590 to 66090; cleared
    // codes themselves give -1.
    if (code >= FaultBase && (code & 0xFFFF) < FaultEndOffset)
        return code + FaultEndOffset;
    return -1;
}

void AlarmRecord::addRow(int code, const QDateTime &time)
{
    const qint64 order = ++m_rows;
    Rows &rows = m_codes[code];
    const int end = endCode(code);
    // Example: MainsFault rows 1 and 2, MainsNormal 3, MainsFault 4. Row 2 keeps raisedAt 1
    // because the end code's latest (0) is not newer; row 4 sees 3 > 2, so raisedAt becomes 4.
    if (end >= 0 && (rows.latest == 0 || m_codes.value(end).latest > rows.latest)) {
        rows.raisedAt = order;
        rows.raisedTime = time;
    }
    rows.latest = order;
    rows.latestTime = time;
}

AlarmRecord AlarmRecord::read()
{
    AlarmRecord record;
    const QString table = Database::tableName(Database::TableAlarm);
    // The latest row of each code; the time is that of the row with the
    // largest id (SQLite takes the other columns of a max() query from it).
    QSqlQuery latest;
    if (!latest.exec(QStringLiteral("select alarm, max(id), dateTime from %1 group by alarm").arg(table))) {
        qCWarning(lcAlarm).noquote() << "the stored alarms cannot be read:" << latest.lastError().text()
                                     << "- the link starts from nothing";
        return record;
    }
    while (latest.next()) {
        Rows &rows = record.m_codes[latest.value(0).toInt()];
        rows.latest = latest.value(1).toLongLong();
        rows.latestTime = rowTime(latest.value(2));
        // m_rows continues from the largest id, so rows added later with addRow order after the
        // stored ones.
        record.m_rows = std::max(record.m_rows, rows.latest);
    }

    // For each raised alarm, its first row after its end was last stored.
    QSqlQuery first;
    first.prepare(QStringLiteral("select id, dateTime from %1 where alarm = ? and id > ? order by id limit 1")
                      .arg(table));
    for (auto it = record.m_codes.begin(); it != record.m_codes.end(); ++it) {
        const int end = endCode(it.key());
        const qint64 ended = record.m_codes.value(end).latest;
        // Skips codes that have no end code and alarms ended after their latest row. ended is 0
        // when the alarm never ended, so the search then starts at its first row.
        if (end < 0 || ended > it->latest)
            continue;
        first.addBindValue(it.key());
        first.addBindValue(ended);
        if (first.exec() && first.next()) {
            it->raisedAt = first.value(0).toLongLong();
            it->raisedTime = rowTime(first.value(1));
        } else {
            // Falls back to the latest row when the query fails or finds nothing.
            it->raisedAt = it->latest;
            it->raisedTime = it->latestTime;
        }
    }
    return record;
}

int AlarmRecord::latest(std::initializer_list<int> codes) const
{
    int newest = -1;
    qint64 order = 0;
    for (int code : codes) {
        const qint64 row = m_codes.value(code).latest;
        // The strict comparison from 0 means a code without rows is never chosen.
        if (row > order) {
            order = row;
            newest = code;
        }
    }
    return newest;
}

bool AlarmRecord::isRaised(int code) const
{
    const int end = endCode(code);
    return end >= 0 && latest({code, end}) == code;
}

QDateTime AlarmRecord::since(int code) const
{
    const Rows rows = m_codes.value(code);
    return isRaised(code) ? rows.raisedTime : rows.latestTime;
}

QList<int> AlarmRecord::raised() const
{
    QList<QPair<qint64, int>> raised;
    for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it) {
        if (isRaised(it.key()))
            raised.append({it->raisedAt, it.key()});
    }
    // Pairs sort by raisedAt first; the code only breaks ties.
    std::sort(raised.begin(), raised.end());
    QList<int> codes;
    for (const auto &entry : qAsConst(raised))
        codes << entry.second;
    return codes;
}
