#include "models/tablemodelalarm.h"

#include "alarm/alarm.h"
#include "database/database.h"

namespace {

constexpr int kAlarmField = 2;

} // namespace

TableModelAlarm::TableModelAlarm(QObject *parent)
    : HistoryTableModel(parent, Database::TableAlarm)
{
}

// The alarm code as its text; an unknown code as an empty text.
QVariant TableModelAlarm::cellValue(int column, const QVariant &value) const
{
    return column == kAlarmField ? QVariant(Alarm::instance()->alarmText(value.toInt())) : value;
}

bool TableModelAlarm::saveAs(const QUrl &url)
{
    // The texts are made on the export's thread; Alarm's texts are constant
    // tables and translations, which any thread may read.
    const Alarm *alarm = Alarm::instance();
    return saveRange(url,
                     {QT_TRANSLATE_NOOP("TableModelAlarm", "Date"), QT_TRANSLATE_NOOP("TableModelAlarm", "Alarm")},
                     50,
                     [alarm](WorkbookFile &book, int row, int column, int field, const QVariant &value,
                             WorkbookFile::Format format) {
                         if (field == kAlarmField)
                             book.writeText(row, column, alarm->alarmText(value.toInt()), format);
                         else
                             book.writeValue(row, column, value, format);
                     });
}

void TableModelAlarm::selectDate(const QString &dateS, const QString &dateE)
{
    selectDays(dateS, dateE);
}
