#pragma once

#include "models/historytablemodel.h"

// The stored readings (table device_data) for the history page: one role per
// column, readings shown with their decimals, narrowed to a range of days.
class TableModelDevData : public HistoryTableModel
{
    Q_OBJECT
    // The running export, its progress and its outcome.
    Q_PROPERTY(HistoryExportJob *exportJob READ exportJob CONSTANT)
public:
    explicit TableModelDevData(QObject *parent = nullptr);

    // Starts writing the rows of the last date search as an .xlsx workbook
    // (saveRange); false while an export of this model runs.
    Q_INVOKABLE bool saveAs(const QUrl &url);
    // The rows from dateS to dateE, whole days, newest first (selectDays).
    Q_INVOKABLE void selectDate(const QString &dateS, const QString &dateE);

    // The value of device_data field `column` as shown: inputVol, outputVol,
    // inputFreq and temperature as text with 1 decimal, battVol with 2, any
    // other field unchanged.
    static QVariant formatValue(int column, QVariant value);

protected:
    QVariant cellValue(int column, const QVariant &value) const override;
};
