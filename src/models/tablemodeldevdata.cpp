/*
 * Device-readings history model: cells are shown through DeviceDataFormat, and the export writes
 * seven header columns of width 20. The cell writer runs on the export job's thread, captures
 * nothing and writes the formatter's text straight into the sheet.
 */
#include "models/tablemodeldevdata.h"

#include "database/database.h"
#include "workbook/devicedataformat.h"

TableModelDevData::TableModelDevData(QObject *parent)
    : HistoryTableModel(parent, Database::TableDeviceData)
{
}

QVariant TableModelDevData::cellValue(int column, const QVariant &value) const
{
    return formatValue(column, value);
}

bool TableModelDevData::saveAs(const QUrl &url)
{
    return saveRange(url,
                     {QT_TRANSLATE_NOOP("TableModelDevData", "Date"),
                      QT_TRANSLATE_NOOP("TableModelDevData", "Input Voltage(V)"),
                      QT_TRANSLATE_NOOP("TableModelDevData", "Output Voltage(V)"),
                      QT_TRANSLATE_NOOP("TableModelDevData", "UPS Load(%)"),
                      QT_TRANSLATE_NOOP("TableModelDevData", "Input Frequency(Hz)"),
                      QT_TRANSLATE_NOOP("TableModelDevData", "Battery voltage(V)"),
                      QT_TRANSLATE_NOOP("TableModelDevData", "Temperature(℃)")},
                     20,
                     [](WorkbookFile &book, int row, int column, int field, const QVariant &value,
                        WorkbookFile::Format format) {
                         // A year of readings is millions of cells: the readings go
                         // straight from the formatter's text into the sheet.
                         char text[DeviceDataFormat::kTextSize];
                         // A negative result means formatText has no format for this field, so the
                         // stored value is written unchanged; otherwise the text in the stack
                         // buffer goes directly to the sheet, with no QVariant built for the cell.
                         if (DeviceDataFormat::formatText(field, value, text) >= 0)
                             book.writeText(row, column, text, format);
                         else
                             book.writeValue(row, column, value, format);
                     });
}

void TableModelDevData::selectDate(const QString &dateS, const QString &dateE)
{
    selectDays(dateS, dateE);
}

// Static and shared with cellValue, so the table and any other caller show a field the same way.
QVariant TableModelDevData::formatValue(int column, QVariant value)
{
    return DeviceDataFormat::formatValue(column, value);
}
