#pragma once

#include "models/historyexport.h"
#include "models/historyrange.h"

#include <QSqlTableModel>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <initializer_list>

// What the history models (readings, alarms, self-tests) have in common: a
// read-only SQL table model over one table of the default connection, role
// 256 + i for column i named by its field, the rows of a range of whole days,
// newest first, and the export of that range to a workbook. A model adds how
// its cells show (cellValue) and, if it exports, its header texts.
//
// Deliberately without Q_OBJECT: each model's meta-object stays directly
// below QSqlTableModel's and lists only the model's own members.
class HistoryTableModel : public QSqlTableModel
{
public:
    ~HistoryTableModel() override;

    // Standard roles give the stored value; role 256 + i gives column i of
    // the index's row as cellValue shows it, nothing beyond the last column.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Reads the rows of the last date range again; none before the first one.
    bool select() override;

protected:
    // The model of the table Database::tableName(tableId); no rows yet.
    HistoryTableModel(QObject *parent, int tableId);

    // The cell of field `column` as shown and exported; by default the stored value.
    virtual QVariant cellValue(int column, const QVariant &value) const;

    // Shows the rows from dateS 00:00:00 to dateE 23:59:59 ("yyyy-MM-dd").
    void selectDays(const QString &dateS, const QString &dateE);

    // Writes every row of the range to a workbook at the local file of url:
    // the headers (source texts, translated in the model's class context) in
    // columns of the given width, then each row's fields after the id through
    // writeCell, by default cellValue's value. False when the workbook could
    // not be written; an existing file then stays as it was.
    bool saveRange(const QUrl &url, std::initializer_list<const char *> headers, double columnWidth,
                   const HistoryExport::CellWriter &writeCell = HistoryExport::CellWriter()) const;

private:
    HistoryRange m_range;
};
