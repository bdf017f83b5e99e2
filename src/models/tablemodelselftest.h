#pragma once

#include "models/historytablemodel.h"

class TableModelSelfTestPrivate;

// The self-test history (table log_self_test) for the history page: one role
// per column, the duration shown as hh:mm:ss, narrowed to a range of days.
class TableModelSelfTest : public HistoryTableModel
{
    Q_OBJECT
public:
    explicit TableModelSelfTest(QObject *parent = nullptr);
    ~TableModelSelfTest() override;

    // The curves of the test read last: "time", "load" and "battCap", lists of
    // the sample file's fields; empty until a file was read.
    Q_INVOKABLE QVariantMap selfTestData() const;
    // Reads the sample file of the test in row into the curves; a row without
    // a readable file keeps the curves. Always ends with readLogFinished().
    Q_INVOKABLE void selectLog(int row);
    // The rows from dateS to dateE, whole days, newest first (selectDays).
    Q_INVOKABLE void selectDate(const QString &dateS, const QString &dateE);

    // Seconds as "hh:mm:ss", the hours at least two digits wide.
    static QString durationText(int seconds);

signals:
    void readLogFinished();

protected:
    QVariant cellValue(int column, const QVariant &value) const override;

private:
    TableModelSelfTestPrivate *d;
};
