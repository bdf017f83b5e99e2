#include "models/historyrange.h"

#include "log/logcategories.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {

const char *const kDateFormat = "yyyy-MM-dd";

// The date followed by the given time of day, or a null value for text that is
// not exactly a date in the form yyyy-MM-dd.
QVariant boundOf(const QString &text, const char *timeOfDay)
{
    const QDate date = QDate::fromString(text, QLatin1String(kDateFormat));
    if (!date.isValid() || date.toString(QLatin1String(kDateFormat)) != text)
        return QVariant(QVariant::String);
    return text + QLatin1Char(' ') + QLatin1String(timeOfDay);
}

} // namespace

void HistoryRange::setDates(const QString &dateS, const QString &dateE)
{
    m_start = boundOf(dateS, "00:00:00");
    m_end = boundOf(dateE, "23:59:59");
    if (m_start.isNull() || m_end.isNull())
        qCWarning(lcModels, "not a date range: \"%s\" to \"%s\"", qPrintable(dateS.left(40)),
                 qPrintable(dateE.left(40)));
}

void HistoryRange::bind(QSqlQuery &query, bool withEnd) const
{
    // Null bounds compare as unknown, so a bad date selects nothing.
    query.bindValue(QStringLiteral(":dateS"), m_start);
    if (withEnd)
        query.bindValue(QStringLiteral(":dateE"), m_end);
}

QString HistoryRange::condition()
{
    return QStringLiteral("dateTime >= Datetime(:dateS) AND dateTime <= Datetime(:dateE)");
}

HistoryPages::HistoryPages(const HistoryRange &range, const QString &table, const QSqlDatabase &db)
    : m_range(range)
    , m_first(db)
    , m_next(db)
    , m_count(db)
{
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE ")
                               .arg(db.driver() ? db.driver()->escapeIdentifier(table, QSqlDriver::TableName) : table);
    // Both orders follow the dateTime index backwards (it ends in the row id).
    // A later page has one upper bound only, the last row read (which lies in
    // the range), so that the index search starts right there: with the
    // range's end beside it, SQLite may start at the end of the range and
    // step over every row read before.
    const QString order = QStringLiteral(" ORDER BY dateTime DESC, id DESC LIMIT :limit");
    const QString within = select + HistoryRange::condition();
    if (!prepare(m_first, within + order)
        || !prepare(m_next, select
                                + QStringLiteral("dateTime >= Datetime(:dateS) AND dateTime <= :lastTime "
                                                 "AND (dateTime, id) < (:lastTime, :lastId)")
                                + order)
        || !prepare(m_count, QString(within).replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT count(*)"))))
        return;
    const QSqlRecord fields = db.record(table);
    m_fields = fields.count();
    m_idField = fields.indexOf(QStringLiteral("id"));
    m_timeField = fields.indexOf(QStringLiteral("dateTime"));
    m_atEnd = m_idField < 0 || m_timeField < 0;
}

bool HistoryPages::prepare(QSqlQuery &query, const QString &statement)
{
    query.setForwardOnly(true);
    if (query.prepare(statement))
        return true;
    qCWarning(lcModels, "%s", qPrintable(query.lastError().text()));
    return false;
}

int HistoryPages::read(int limit, QVector<QVariant> *values)
{
    if (m_atEnd || limit <= 0)
        return 0;
    const bool first = m_lastId.isNull();
    QSqlQuery &query = first ? m_first : m_next;
    m_range.bind(query, first);
    query.bindValue(QStringLiteral(":limit"), limit);
    if (!first) {
        query.bindValue(QStringLiteral(":lastTime"), m_lastTime);
        query.bindValue(QStringLiteral(":lastId"), m_lastId);
    }
    int rows = 0;
    if (query.exec()) {
        const int start = values->size();
        while (query.next()) {
            for (int field = 0; field < m_fields; ++field)
                values->append(query.value(field));
            ++rows;
        }
        if (rows > 0) {
            const int last = start + (rows - 1) * m_fields;
            m_lastTime = values->at(last + m_timeField);
            m_lastId = values->at(last + m_idField);
        }
    }
    const QSqlError error = query.lastError();
    // The statement ends here, whether or not every row of the page was read.
    query.finish();
    if (error.isValid()) {
        qCWarning(lcModels, "%s", qPrintable(error.text()));
        m_atEnd = true;
        return -1;
    }
    m_atEnd = rows < limit;
    return rows;
}

qint64 HistoryPages::count()
{
    if (m_fields == 0)
        return -1;
    m_range.bind(m_count, true);
    qint64 rows = -1;
    if (m_count.exec() && m_count.next())
        rows = m_count.value(0).toLongLong();
    else
        qCWarning(lcModels, "%s", qPrintable(m_count.lastError().text()));
    m_count.finish();
    return rows;
}
