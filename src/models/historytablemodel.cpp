#include "models/historytablemodel.h"

#include "database/database.h"
#include "database/tablerolenames.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlRecord>

HistoryTableModel::HistoryTableModel(QObject *parent, int tableId)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(Database::tableName(tableId));
}

HistoryTableModel::~HistoryTableModel() = default;

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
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

QHash<int, QByteArray> HistoryTableModel::roleNames() const
{
    return tableRoleNames(record());
}

QVariant HistoryTableModel::cellValue(int, const QVariant &value) const
{
    return value;
}

void HistoryTableModel::selectDays(const QString &dateS, const QString &dateE)
{
    m_range.setDates(dateS, dateE);
    select();
}

bool HistoryTableModel::select()
{
    if (record().isEmpty()) // the table could not be read at the last search
        setTable(tableName());
    const QSqlQuery query = m_range.exec(selectStatement(), database(), false);
    setQuery(query);
    if (query.isActive())
        return true;
    // A failed query takes the model's field list with it; read the table's again.
    setTable(tableName());
    return false;
}

bool HistoryTableModel::saveRange(const QUrl &url, std::initializer_list<const char *> headers, double columnWidth,
                                  const HistoryExport::CellWriter &writeCell) const
{
    QStringList texts;
    for (const char *header : headers)
        texts << QCoreApplication::translate(metaObject()->className(), header);
    QSqlQuery rows = m_range.exec(selectStatement(), database(), true);
    if (writeCell)
        return HistoryExport::write(url, texts, columnWidth, rows, writeCell);
    return HistoryExport::write(url, texts, columnWidth, rows,
                                [this](WorkbookFile &book, int row, int column, int field, const QVariant &value,
                                       WorkbookFile::Format format) {
                                    book.writeValue(row, column, cellValue(field, value), format);
                                });
}
