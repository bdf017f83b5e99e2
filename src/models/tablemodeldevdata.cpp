#include "models/tablemodeldevdata.h"

#include "database/database.h"
#include "database/tablerolenames.h"
#include "models/historyexport.h"
#include "models/historyrange.h"
#include "workbook/devicedataformat.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>

namespace {

const char *const kHeaders[] = {
    QT_TRANSLATE_NOOP("TableModelDevData", "Date"),
    QT_TRANSLATE_NOOP("TableModelDevData", "Input Voltage(V)"),
    QT_TRANSLATE_NOOP("TableModelDevData", "Output Voltage(V)"),
    QT_TRANSLATE_NOOP("TableModelDevData", "UPS Load(%)"),
    QT_TRANSLATE_NOOP("TableModelDevData", "Input Frequency(Hz)"),
    QT_TRANSLATE_NOOP("TableModelDevData", "Battery voltage(V)"),
    QT_TRANSLATE_NOOP("TableModelDevData", "Temperature(℃)"),
};
constexpr double kColumnWidth = 20;

} // namespace

class TableModelDevDataPrivate
{
public:
    HistoryRange range;
};

TableModelDevData::TableModelDevData(QObject *parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , d(new TableModelDevDataPrivate)
{
    setTable(Database::tableName(Database::TableDeviceData));
}

TableModelDevData::~TableModelDevData()
{
    delete d;
}

QVariant TableModelDevData::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role < Qt::UserRole)
        return QSqlTableModel::data(index, role);
    const int column = role - Qt::UserRole;
    if (column >= record().count())
        return QVariant();
    return formatValue(column, QSqlTableModel::data(this->index(index.row(), column), Qt::DisplayRole));
}

QHash<int, QByteArray> TableModelDevData::roleNames() const
{
    return tableRoleNames(record());
}

bool TableModelDevData::saveAs(const QUrl &url)
{
    QStringList headers;
    for (const char *header : kHeaders)
        headers << tr(header);
    QSqlQuery rows = d->range.exec(selectStatement(), database(), true);
    return HistoryExport::write(url, headers, kColumnWidth, rows,
                                [](WorkbookFile &book, int row, int column, int field, const QVariant &value,
                                   WorkbookFile::Format format) {
                                    // A year of readings is millions of cells: the readings go
                                    // straight from the formatter's text into the sheet.
                                    char text[DeviceDataFormat::kTextSize];
                                    if (DeviceDataFormat::formatText(field, value, text) >= 0)
                                        book.writeText(row, column, text, format);
                                    else
                                        book.writeValue(row, column, value, format);
                                });
}

void TableModelDevData::selectDate(const QString &dateS, const QString &dateE)
{
    d->range.setDates(dateS, dateE);
    select();
}

QVariant TableModelDevData::formatValue(int column, QVariant value)
{
    return DeviceDataFormat::formatValue(column, value);
}

bool TableModelDevData::select()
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
