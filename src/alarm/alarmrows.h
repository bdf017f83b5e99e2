#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVector>

class AlarmRecord;

// The rows of the alarm table as the alarm list writes them. A row that the
// database does not take (a full data disk, a database another program
// keeps locked) waits, with the moment its alarm was raised, and is stored
// with that moment once the database takes rows again. Rows are stored in
// the order they were raised: one that comes while others wait, waits behind
// them, so the table says in its order what happened in that order.
//
// While the program holds the UPS link, the rows that wait are kept in the
// hand-over file too (HandOverFile::UnstoredAlarms, which can be rewritten on
// a full disk): the program that takes the link next goes on from them as
// from stored rows (its alarm list has them, it stores and mails none of them
// again) and stores them itself. The program that lets go of the link leaves
// them there and stores none of them any more.
class AlarmRows
{
public:
    struct Row
    {
        int code = 0;
        QDateTime time;
    };

    // The hand-over file holds at most this many rows: the newest, which say
    // what is raised now.
    static constexpr int MostKept = 100;

    AlarmRows() = default;

    // Stores the row of alarm `code` raised at `time`; false when it waits.
    bool add(int code, const QDateTime &time);
    // Tries the rows that wait again; true when none waits afterwards.
    bool retry();
    int waiting() const { return int(m_rows.size()); }

    // The program takes the UPS link: the rows the program that held it left
    // waiting become this one's, after the record's own rows and before this
    // program's own waiting ones (rows the record does not know yet), which
    // the record gets too. They are tried at once.
    void takeOver(AlarmRecord *record);
    // The program lets go of the UPS link: the rows that wait are the next
    // holder's. Rows the hand-over file could not take stay this program's.
    void letGo();

    // The record of the hand-over file; empty for no row.
    static QByteArray encode(const QVector<Row> &rows);
    // False for a record of another version or a damaged one.
    static bool decode(const QByteArray &bytes, QVector<Row> *rows);

private:
    // The hand-over file holds the rows that wait (as many as fit).
    void keep();

    QVector<Row> m_rows;
    // Between a take of the link and its let-go.
    bool m_holdsLink = false;
    // The hand-over file holds m_rows (as many as fit).
    bool m_kept = true;
    // m_rows were more than the file holds (warned once).
    bool m_cut = false;
};
