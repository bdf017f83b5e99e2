#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

class QSqlDatabase;

// The date range a history model shows: whole days from a start date to an
// end date, newest first. Dates are taken only in the form "yyyy-MM-dd" and go
// into the statement as bound values; a range with any other text matches no
// row, and so does a range that was never set.
class HistoryRange
{
public:
    void setDates(const QString &dateS, const QString &dateE);

    // Binds the range's start to :dateS of a prepared statement and, if asked,
    // its end to :dateE.
    void bind(QSqlQuery &query, bool withEnd) const;

    // The statement's condition on dateTime, for the bounds bind() gives.
    static QString condition();

private:
    QVariant m_start{QVariant::String}; // null: no bound yet
    QVariant m_end{QVariant::String};
};

// Reads the rows of a range from one table in pages, newest first (rows of
// the same second by id, the newest first). Each page is one statement that is
// finished before read() returns: between pages the reader holds no lock on
// the database, so another connection or program can write while a history
// stays open. A page continues after the last row read, by its time and id,
// so rows that arrive meanwhile (newer ones) do not shift the pages; rows
// pruned meanwhile are simply not read.
//
// Use it on the thread of its connection.
class HistoryPages
{
public:
    HistoryPages() = default; // at its end: reads nothing
    HistoryPages(const HistoryRange &range, const QString &table, const QSqlDatabase &db);

    // Appends the fields of up to `limit` further rows, row after row, to
    // `values`. Returns the number of rows read, or -1 (with a warning) when
    // the statement failed, which also ends the pages.
    int read(int limit, QVector<QVariant> *values);

    bool atEnd() const { return m_atEnd; }
    // Fields per row (select * of the table); 0 when the table cannot be read.
    int fieldCount() const { return m_fields; }

    // Rows in the whole range (one statement, finished too), or -1.
    qint64 count();

private:
    bool prepare(QSqlQuery &query, const QString &statement);

    HistoryRange m_range;
    QSqlQuery m_first;
    QSqlQuery m_next;  // the pages after the first: after m_lastTime, m_lastId
    QSqlQuery m_count;
    QVariant m_lastTime;
    QVariant m_lastId;
    int m_idField = -1;
    int m_timeField = -1;
    int m_fields = 0;
    bool m_atEnd = true;
};
