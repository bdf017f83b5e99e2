#include "models/tablemodelalarm.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "database/tablerolenames.h"
#include "models/historyexport.h"
#include "models/historyrange.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>

namespace {

constexpr int kAlarmField = 2;
const char *const kHeaders[] = {
    QT_TRANSLATE_NOOP("TableModelAlarm", "Date"),
    QT_TRANSLATE_NOOP("TableModelAlarm", "Alarm"),
};
constexpr double kColumnWidth = 50;

// The cell of a field as shown and exported: the alarm code as its text.
QVariant cellValue(int field, const QVariant &value)
{
    return field == kAlarmField ? QVariant(Alarm::instance()->alarmText(value.toInt())) : value;
}

} // namespace

class TableModelAlarmPrivate
{
public:
    HistoryRange range;
};

TableModelAlarm::TableModelAlarm(QObject *parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , d(new TableModelAlarmPrivate)
{
    setTable(Database::tableName(Database::TableAlarm));
}

TableModelAlarm::~TableModelAlarm()
{
    delete d;
}

QVariant TableModelAlarm::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role < Qt::UserRole)
        return QSqlTableModel::data(index, role);
    const int column = role - Qt::UserRole;
    if (column >= record().count())
        return QVariant();
    return cellValue(column, QSqlTableModel::data(this->index(index.row(), column), Qt::DisplayRole));
}

QHash<int, QByteArray> TableModelAlarm::roleNames() const
{
    return tableRoleNames(record());
}

bool TableModelAlarm::saveAs(const QUrl &url)
{
    QStringList headers;
    for (const char *header : kHeaders)
        headers << tr(header);
    QSqlQuery rows = d->range.exec(selectStatement(), database(), true);
    return HistoryExport::write(url, headers, kColumnWidth, rows,
                                [](WorkbookFile &book, int row, int column, int field, const QVariant &value,
                                   WorkbookFile::Format format) {
                                    book.writeValue(row, column, cellValue(field, value), format);
                                });
}

void TableModelAlarm::selectDate(const QString &dateS, const QString &dateE)
{
    d->range.setDates(dateS, dateE);
    select();
}

bool TableModelAlarm::select()
{
    if (record().isEmpty()) // the table could not be read at the last search
        setTable(tableName());
    const QSqlQuery query = d->range.exec(selectStatement(), database(), false);
    setQuery(query);
    if (query.isActive())
        return true;
    // A failed query takes the model's field list with it; read the table's again.
    setTable(tableName());
    return false;
}
