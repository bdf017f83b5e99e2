#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>

#include <initializer_list>

// What the alarm table says of the UPS as the program that last held the
// link left it: both programs store every alarm and event of the link there,
// so the program that takes the link (the desktop program at its start, the
// service when it takes the link back, either after a restart) goes on from
// it instead of from nothing. For each code it knows the latest row; for the
// alarms (the conditions that stay listed until an end code is stored) it
// knows which are raised and not ended, and since when.
class AlarmRecord
{
public:
    // Nothing recorded: the state of a first start.
    AlarmRecord() = default;

    // The record of the alarm table on the default database connection; an
    // empty record when the table cannot be read.
    static AlarmRecord read();

    // Builds a record from rows (code, time) in the order they were stored;
    // read() does the same from the table.
    void addRow(int code, const QDateTime &time);

    // The code that ends alarm `code`: CommNormal, MainsNormal, BattVolNormal,
    // UPSNormal, or the fault code + 500; -1 for codes that are no alarm.
    static int endCode(int code);

    // The code among `codes` whose latest row is the newest; -1 when none of
    // them has a row.
    int latest(std::initializer_list<int> codes) const;
    // Alarm `code` has a row and no end code was stored after it.
    bool isRaised(int code) const;
    // For a raised alarm, the time of its first row since it last ended (a
    // condition that lasted may have been stored more than once by older
    // versions); otherwise the time of its latest row; invalid when it has
    // none.
    QDateTime since(int code) const;
    // The raised alarms, in the order they were raised.
    QList<int> raised() const;

private:
    struct Rows
    {
        qint64 latest = 0;      // order of the latest row, from 1
        QDateTime latestTime;
        qint64 raisedAt = 0;    // order of the first row since the last end
        QDateTime raisedTime;
    };
    qint64 m_rows = 0;
    QHash<int, Rows> m_codes;
};
