#pragma once

#include "models/historytablemodel.h"

// The alarm history (table alarm) for the history page: one role per column,
// stored codes shown as their texts, narrowed to a range of days.
class TableModelAlarm : public HistoryTableModel
{
    Q_OBJECT
public:
    explicit TableModelAlarm(QObject *parent = nullptr);

    // Writes every row of the last date search to an .xlsx workbook at the
    // local file of `url`, alarms as texts. False when the workbook could not
    // be written; an existing file then stays as it was.
    Q_INVOKABLE bool saveAs(const QUrl &url);
    // Shows the rows from dateS 00:00:00 to dateE 23:59:59 ("yyyy-MM-dd"), newest first.
    Q_INVOKABLE void selectDate(const QString &dateS, const QString &dateE);

protected:
    QVariant cellValue(int column, const QVariant &value) const override;
};
