/*
 * Backs a history view with rows that HistoryPages reads in pages, instead of QSqlTableModel's own
 * query. select() resets the model and reads the first 256 rows, and fetchMore() appends later
 * pages as the view scrolls. data() reads from one flat vector holding m_fields values per row.
 * QSqlTableModel still supplies the table's record, which gives the role names and the column
 * count. saveRange() hands the same range to the export job.
 */
#include "models/historytablemodel.h"

#include "database/database.h"
#include "database/tablerolenames.h"
#include "log/logcategories.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace {

// Rows read per page as the view scrolls.
constexpr int kPageRows = 256;

} // namespace

HistoryTableModel::HistoryTableModel(QObject *parent, int tableId)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , m_exportJob(new HistoryExportJob(this))
{
    setTable(Database::tableName(tableId));
}

HistoryTableModel::~HistoryTableModel()
{
    delete m_exportJob; // stops a running export first
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return QVariant();
    // Row r starts at value r * m_fields. For example, with 5 fields row 2 starts at value 10.
    const QVariant *row = m_values.constData() + index.row() * m_fields;
    if (role < Qt::UserRole) {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.column() >= m_fields)
            return QVariant();
        return row[index.column()];
    }
    // Roles from Qt::UserRole upward name columns: UserRole + 3 is column 3. The value passes
    // through cellValue(), which returns it unchanged here.
    const int column = role - Qt::UserRole;
    if (column >= m_fields)
        return QVariant();
    return cellValue(column, row[column]);
}

QHash<int, QByteArray> HistoryTableModel::roleNames() const
{
    return tableRoleNames(record());
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : record().count();
}

bool HistoryTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_pages.atEnd();
}

void HistoryTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_pages.atEnd())
        return;
    QVector<QVariant> page;
    const int rows = m_pages.read(kPageRows, &page);
    // A failed read (-1) or an empty page inserts nothing. After a failure atEnd() is true, so
    // canFetchMore() stops asking.
    if (rows <= 0)
        return;
    beginInsertRows(QModelIndex(), m_rows, m_rows + rows - 1);
    m_values += page;
    m_rows += rows;
    endInsertRows();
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
    if (record().isEmpty()) // the table could not be read when the model was made
        setTable(tableName());
    beginResetModel();
    m_values.clear();
    m_rows = 0;
    // A fresh reader drops the old paging position, so the first page again starts at the range's
    // newest row.
    m_pages = HistoryPages(m_range, tableName(), database());
    m_fields = m_pages.fieldCount();
    // With no fields this gives -1, so select() returns false while m_rows stays 0.
    const int rows = m_fields > 0 ? m_pages.read(kPageRows, &m_values) : -1;
    m_rows = qMax(0, rows);
    endResetModel();
    return rows >= 0;
}

bool HistoryTableModel::saveRange(const QUrl &url, std::initializer_list<const char *> headers, double columnWidth,
                                  const HistoryExport::CellWriter &writeCell)
{
    if (m_exportJob->isRunning())
        return false;
    HistoryExport::Request request;
    request.path = url.toLocalFile();
    // An empty path still reaches the export, whose write() returns false at once, so
    // finished(false) follows.
    if (request.path.isEmpty())
        qCWarning(lcModels, "not a local file: %s", qPrintable(url.toDisplayString()));
    request.databaseName = database().databaseName();
    request.table = tableName();
    // The request keeps its own copy of the range, so a later selectDays() does not change a
    // running export.
    request.range = m_range;
    for (const char *header : headers)
        request.headers << QCoreApplication::translate(metaObject()->className(), header);
    request.columnWidth = columnWidth;
    request.writeCell = writeCell;
    return m_exportJob->start(std::move(request));
}
