/*
 * Stores alarm rows in the alarm table in the order they were raised, and holds back any row the
 * database refuses in a queue that keeps its raise time. add inserts a new row only when nothing
 * waits, or when retry has first emptied the queue. retry inserts from the front and stops at the
 * first failure. While the UPS link is held, keep mirrors the newest waiting rows into the
 * hand-over file in the byte format of encode and decode. takeOver puts the rows another program
 * left ahead of this program's own and retries them, and letGo gives the queue up only when the
 * file holds it.
 */
#include "alarm/alarmrows.h"

#include "alarm/alarmrecord.h"
#include "database/database.h"
#include "handover/handoverfile.h"
#include "log/logcategories.h"
#include "log/writehealth.h"
#include "settings/settings.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

namespace {

// The record: version, the number of rows, then each row as its code and the
// moment it was raised (milliseconds since 1970, UTC). Little endian.
constexpr quint8 Version = 1;
// One version byte and a 16-bit row count; keep passes at most MostKept rows, well inside that
// count.
constexpr int HeadSize = 3;
// A 4-byte code and 8 bytes of milliseconds, so two rows encode to 3 + 2 * 12 = 27 bytes.
constexpr int RowSize = 12;

// The row, at its own moment (a row that waited) or at the database's now.
bool insert(const AlarmRows::Row &row, bool ownTime)
{
    const QString table = Database::tableName(Database::TableAlarm);
    QSqlQuery query;
    // A waiting row carries its raise moment as local-time text; a fresh row leaves the moment to
    // the database.
    if (ownTime) {
        query.prepare(QStringLiteral("insert into %1(dateTime, alarm) values(?, ?)").arg(table));
        query.addBindValue(QLocale(QLocale::English).toString(row.time.toLocalTime(),
                                                              QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else {
        query.prepare(QStringLiteral("insert into %1(alarm) values(?)").arg(table));
    }
    query.addBindValue(row.code);
    // One static WriteHealth serves every insert, and its report is what insert returns.
    static WriteHealth alarmRows(lcAlarm, QStringLiteral("alarms to the database"));
    const bool stored = query.exec();
    return alarmRows.report(stored, query.lastError().text());
}

HandOverFile handOverFile()
{
    return HandOverFile(HandOverFile::pathIn(Settings::instance()->dataPath()));
}

} // namespace

QByteArray AlarmRows::encode(const QVector<Row> &rows)
{
    if (rows.isEmpty())
        return QByteArray();
    QByteArray bytes(HeadSize + RowSize * rows.size(), '\0');
    char *b = bytes.data();
    b[0] = char(Version);
    qToLittleEndian<quint16>(quint16(rows.size()), b + 1);
    b += HeadSize;
    for (const Row &row : rows) {
        qToLittleEndian<qint32>(row.code, b);
        qToLittleEndian<qint64>(row.time.toMSecsSinceEpoch(), b + 4);
        b += RowSize;
    }
    return bytes;
}

bool AlarmRows::decode(const QByteArray &bytes, QVector<Row> *rows)
{
    // Every false return comes before any append, so a rejected record leaves rows empty.
    rows->clear();
    if (bytes.isEmpty())
        return true;
    if (bytes.size() < HeadSize || quint8(bytes.at(0)) != Version)
        return false;
    const char *b = bytes.constData();
    const int count = qFromLittleEndian<quint16>(b + 1);
    // The size must match the count exactly: a count of 2 needs exactly 27 bytes, so cut or padded
    // records fail.
    if (bytes.size() != HeadSize + RowSize * count)
        return false;
    b += HeadSize;
    for (int i = 0; i < count; ++i, b += RowSize)
        rows->append({qFromLittleEndian<qint32>(b), QDateTime::fromMSecsSinceEpoch(qFromLittleEndian<qint64>(b + 4))});
    return true;
}

bool AlarmRows::add(int code, const QDateTime &time)
{
    const Row row{code, time};
    // When rows wait, retry runs first, and the new row goes in only if the queue emptied, so it
    // cannot overtake older rows.
    if ((m_rows.isEmpty() || retry()) && insert(row, false))
        return true;
    m_rows.append(row);
    keep();
    return false;
}

bool AlarmRows::retry()
{
    int stored = 0;
    // Stops at the first refusal so that no later row is stored before an earlier one.
    while (stored < m_rows.size() && insert(m_rows.at(stored), true))
        ++stored;
    if (stored > 0) {
        qCInfo(lcAlarm, "%d alarm row(s) that waited were stored with the moments they were raised at", stored);
        m_rows.remove(0, stored);
    }
    // The file is also rewritten when it does not hold the queue yet, as after takeOver clears
    // m_kept.
    if (stored > 0 || !m_kept)
        keep();
    return m_rows.isEmpty();
}

void AlarmRows::takeOver(AlarmRecord *record)
{
    // The file is read only on the first take after a let-go; a repeated call only gives rows to
    // the record and retries.
    if (!m_holdsLink) {
        HandOverFile::Records records;
        QVector<Row> left;
        if (handOverFile().read(&records) == HandOverFile::Found::ThisBoot
            && !decode(records.value(HandOverFile::UnstoredAlarms), &left))
            qCWarning(lcAlarm, "the alarm rows that the other program could not store are unreadable; lost");
        if (!left.isEmpty())
            qCInfo(lcAlarm, "%d alarm row(s) that the other program could not store wait here now",
                   int(left.size()));
        // The other program's rows were raised before this program's own waiting rows, so they go
        // first.
        m_rows = left + m_rows;
        m_holdsLink = true;
        m_kept = false;
    }
    for (const Row &row : qAsConst(m_rows))
        record->addRow(row.code, row.time);
    retry();
}

void AlarmRows::letGo()
{
    // Rows the file holds belong to the next holder; rows it could not take stay here.
    if (m_holdsLink && m_kept)
        m_rows.clear();
    m_holdsLink = false;
}

void AlarmRows::keep()
{
    if (!m_holdsLink)
        return;
    if (m_rows.size() > MostKept && !m_cut)
        qCWarning(lcAlarm, "%d alarm rows wait to be stored; the hand-over state keeps the newest %d of them",
                  int(m_rows.size()), MostKept);
    // m_cut is cleared once the queue drops to MostKept or fewer, so a later overflow warns again.
    m_cut = m_rows.size() > MostKept;
    // With 130 waiting rows, mid(30) keeps rows 30 to 129; m_kept records whether the write
    // succeeded.
    m_kept = handOverFile().write(HandOverFile::UnstoredAlarms, encode(m_rows.mid(qMax(0, m_rows.size() - MostKept))));
}
