#pragma once

#include "models/historyrange.h"
#include "workbook/workbookfile.h"

#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>

// Writes history rows to an .xlsx workbook: a header row on a green fill, then
// one sheet row per stored row, every cell centred with thin borders. Field 0
// of each row (the id) is left out, so field j goes to column j (from 1). Rows
// beyond what a worksheet holds continue on further worksheets, each with the
// same header row and column widths.
namespace HistoryExport {

// Writes the cell of field `field`, whose stored value is `value`, at row and
// column of the sheet with the given format. Called on the export's thread.
using CellWriter = std::function<void(WorkbookFile &book, int row, int column, int field, const QVariant &value,
                                      WorkbookFile::Format format)>;

// Everything an export needs, taken on the GUI thread when it starts.
struct Request
{
    QString path;         // the local file to write; empty: not a local file
    QString databaseName; // the database file; the export opens a connection of its own
    QString table;
    HistoryRange range;
    QStringList headers;  // translated
    double columnWidth = 0;
    CellWriter writeCell;
    int rowsPerSheet = WorkbookFile::kMaxRows - 1; // data rows below each header row
};

// How far an export has come: written by the export, read by any thread.
struct Progress
{
    std::atomic<qint64> total{-1};   // rows of the range, once counted
    std::atomic<qint64> written{0};  // rows in the workbook so far
    std::atomic<bool> packing{false}; // every row written; the file is being packed
    std::atomic<bool> cancelled{false}; // set by others: stop before the next page of rows
    std::atomic<bool> ending{false}; // set with cancelled when the program ends: drop the workbook unpacked
};

// Writes the rows of the request's range, newest first, on the calling thread.
// The rows are read a few pages ahead on a further thread, through a database
// connection of its own, each page by a statement that is finished at once.
// The file is replaced only once the new workbook is complete. False when it
// could not be written (with a warning, but for an empty path) or was
// cancelled; the file is then as it was.
bool write(const Request &request, Progress &progress);

} // namespace HistoryExport
