#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

class QSqlDatabase;

// The date range a history model shows: whole days from a start date to an
// end date, newest first. Dates are taken only in the form "yyyy-MM-dd" and go
// into the statement as bound values; a range with any other text matches no
// row, and so does a range that was never set.
class HistoryRange
{
public:
    void setDates(const QString &dateS, const QString &dateE);

    // Runs selectStatement (the model's plain select of its table) narrowed to
    // the range. Forward-only queries keep just the current row in memory.
    QSqlQuery exec(const QString &selectStatement, const QSqlDatabase &db, bool forwardOnly) const;

private:
    QVariant m_start{QVariant::String}; // null: no bound yet
    QVariant m_end{QVariant::String};
};
