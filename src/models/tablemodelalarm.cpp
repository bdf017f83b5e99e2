#include "models/tablemodelalarm.h"

#include "alarm/alarm.h"
#include "database/database.h"

namespace {

constexpr int kAlarmField = 2;

// A field as shown and exported: the alarm code as its text (an unknown code
// as an empty text), any other field as stored.
QVariant shownValue(const Alarm *alarm, int field, const QVariant &value)
{
    return field == kAlarmField ? QVariant(alarm->alarmText(value.toInt())) : value;
}

} // namespace

TableModelAlarm::TableModelAlarm(QObject *parent)
    : HistoryTableModel(parent, Database::TableAlarm)
{
}

QVariant TableModelAlarm::cellValue(int column, const QVariant &value) const
{
    return shownValue(Alarm::instance(), column, value);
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
                         book.writeValue(row, column, shownValue(alarm, field, value), format);
                     });
}

void TableModelAlarm::selectDate(const QString &dateS, const QString &dateE)
{
    selectDays(dateS, dateE);
}
