#pragma once

#include "models/historytablemodel.h"

// The stored readings (table device_data) for the history page: one role per
// column, readings shown with their decimals, narrowed to a range of days.
class TableModelDevData : public HistoryTableModel
{
    Q_OBJECT
public:
    explicit TableModelDevData(QObject *parent = nullptr);

    // Writes every row of the last date search to an .xlsx workbook at the
    // local file of `url`. False when the workbook could not be written; an
    // existing file then stays as it was.
    Q_INVOKABLE bool saveAs(const QUrl &url);
    // Shows the rows from dateS 00:00:00 to dateE 23:59:59 ("yyyy-MM-dd"), newest first.
    Q_INVOKABLE void selectDate(const QString &dateS, const QString &dateE);

    // The value of device_data field `column` as shown: inputVol, outputVol,
    // inputFreq and temperature as text with 1 decimal, battVol with 2, any
    // other field unchanged.
    static QVariant formatValue(int column, QVariant value);

protected:
    QVariant cellValue(int column, const QVariant &value) const override;
};
