#include "models/tablemodelselftest.h"

#include "database/database.h"
#include "database/tablerolenames.h"
#include "models/historyrange.h"
#include "models/selftestlogreader.h"

#include <QSqlDatabase>
#include <QSqlRecord>

namespace {

constexpr int kDateTimeField = 1;
constexpr int kDurationField = 2;

} // namespace

class TableModelSelfTestPrivate
{
public:
    HistoryRange range;
    QVariantMap selfTestData; // the curves of the chosen test; empty until one is read
};

TableModelSelfTest::TableModelSelfTest(QObject *parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , d(new TableModelSelfTestPrivate)
{
    setTable(Database::tableName(Database::TableLogSelfTest));
}

TableModelSelfTest::~TableModelSelfTest()
{
    delete d;
}

QVariant TableModelSelfTest::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role < Qt::UserRole)
        return QSqlTableModel::data(index, role);
    const int column = role - Qt::UserRole;
    if (column >= record().count())
        return QVariant();
    const QVariant value = QSqlTableModel::data(this->index(index.row(), column), Qt::DisplayRole);
    return column == kDurationField ? QVariant(durationText(value.toInt())) : value;
}

QHash<int, QByteArray> TableModelSelfTest::roleNames() const
{
    return tableRoleNames(record());
}

QVariantMap TableModelSelfTest::selfTestData() const
{
    return d->selfTestData;
}

void TableModelSelfTest::selectLog(int row)
{
    // A row outside the model gives no start time and so opens no file.
    const QString start = QSqlTableModel::data(index(row, kDateTimeField), Qt::DisplayRole).toString();
    SelfTestLogReader::readTestLog(start, &d->selfTestData);
    emit readLogFinished();
}

void TableModelSelfTest::selectDate(const QString &dateS, const QString &dateE)
{
    d->range.setDates(dateS, dateE);
    select();
}

QString TableModelSelfTest::durationText(int seconds)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, zero)
        .arg((seconds / 60) % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

bool TableModelSelfTest::select()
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
