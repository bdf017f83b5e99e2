#include "models/historyrange.h"

#include "log/logcategories.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

const char *const kDateFormat = "yyyy-MM-dd";
const char *const kRangeCondition =
    " WHERE dateTime >= Datetime(:dateS) AND dateTime <= Datetime(:dateE) ORDER BY dateTime DESC";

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

QSqlQuery HistoryRange::exec(const QString &selectStatement, const QSqlDatabase &db, bool forwardOnly) const
{
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (selectStatement.isEmpty())
        return query;
    // Null bounds compare as unknown, so a bad date selects nothing.
    if (!query.prepare(selectStatement + QLatin1String(kRangeCondition))) {
        qCWarning(lcModels, "%s", qPrintable(query.lastError().text()));
        return query;
    }
    query.bindValue(QStringLiteral(":dateS"), m_start);
    query.bindValue(QStringLiteral(":dateE"), m_end);
    if (!query.exec())
        qCWarning(lcModels, "%s", qPrintable(query.lastError().text()));
    return query;
}
