#pragma once

#include "models/historyexport.h"
#include "models/historyexportjob.h"
#include "models/historyrange.h"

#include <QSqlTableModel>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <initializer_list>

// What the history models (readings, alarms, self-tests) have in common: a
// read-only SQL table model over one table of the default connection, role
// 256 + i for column i named by its field, the rows of a range of whole days,
// newest first, and the export of that range to a workbook. A model adds how
// its cells show (cellValue) and, if it exports, its header texts.
//
// The rows come in pages as the view scrolls (fetchMore), each page read by a
// statement that is finished at once: an open history holds no lock on the
// database between the user's actions, so the other program's inserts go on.
// The model keeps the rows it has read, as Qt's SQL models do.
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
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;
    // Reads the first page of the last date range again; no rows before the first range.
    bool select() override;

    // The export of this model's rows; one at a time.
    HistoryExportJob *exportJob() const { return m_exportJob; }

protected:
    // The model of the table Database::tableName(tableId); no rows yet.
    HistoryTableModel(QObject *parent, int tableId);

    // The cell of field `column` as shown; by default the stored value.
    virtual QVariant cellValue(int column, const QVariant &value) const;

    // Shows the rows from dateS 00:00:00 to dateE 23:59:59 ("yyyy-MM-dd").
    void selectDays(const QString &dateS, const QString &dateE);

    // Starts writing every row of the range to a workbook at the local file of
    // url, on exportJob()'s thread: the headers (source texts, translated now
    // in the model's class context) in columns of the given width, then each
    // row's fields after the id through writeCell, which runs on that thread.
    // False while an export of this model runs; otherwise the outcome comes
    // as exportJob()->finished(saved), and a failed export leaves an existing
    // file as it was.
    bool saveRange(const QUrl &url, std::initializer_list<const char *> headers, double columnWidth,
                   const HistoryExport::CellWriter &writeCell);

private:
    HistoryRange m_range;
    HistoryPages m_pages;
    QVector<QVariant> m_values; // the fields of the rows read, row after row
    int m_fields = 0;
    int m_rows = 0;
    HistoryExportJob *m_exportJob;
};
