#pragma once

#include "models/historytablemodel.h"

// The alarm history (table alarm) for the history page: one role per column,
// stored codes shown as their texts, narrowed to a range of days.
class TableModelAlarm : public HistoryTableModel
{
    Q_OBJECT
    // The running export, its progress and its outcome.
    Q_PROPERTY(HistoryExportJob *exportJob READ exportJob CONSTANT)
public:
    explicit TableModelAlarm(QObject *parent = nullptr);

    // Starts writing the rows of the last date search as an .xlsx workbook,
    // alarms as texts (saveRange); false while an export of this model runs.
    Q_INVOKABLE bool saveAs(const QUrl &url);
    // The rows from dateS to dateE, whole days, newest first (selectDays).
    Q_INVOKABLE void selectDate(const QString &dateS, const QString &dateE);

protected:
    QVariant cellValue(int column, const QVariant &value) const override;
};
