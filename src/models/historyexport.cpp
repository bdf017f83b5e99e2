#include "models/historyexport.h"

#include "database/database.h"
#include "log/logcategories.h"

#include <QVector>

namespace HistoryExport {

namespace {

constexpr int kHeaderFill = 0xC4D79B;
constexpr int kDataFill = 0xFFFFFF;
// Rows read per statement: a few milliseconds of reading, so that a writer
// waits at most that long for the database.
constexpr int kPageRows = 4096;

// Writes the header and every row, or stops at the first failure of the
// workbook (which commit() then reports). False when cancelled or when the rows
// could not be read (warned).
bool writeRows(const Request &request, HistoryPages &pages, WorkbookFile &book, Progress &progress)
{
    const WorkbookFile::Format header = book.addFormat(true, kHeaderFill);
    // Data cells: the header's alignment and borders on a white fill.
    const WorkbookFile::Format format = book.addFormat(true, kDataFill);
    const auto startSheet = [&] {
        for (int k = 0; k < request.headers.size(); ++k) {
            book.setColumnWidth(k, request.columnWidth);
            book.writeText(0, k, request.headers.at(k), header);
        }
    };
    startSheet();

    const int fields = pages.fieldCount();
    QVector<QVariant> values;
    int sheetRow = 1;
    while (!pages.atEnd() && book.isValid()) {
        if (progress.cancelled.load(std::memory_order_relaxed))
            return false;
        values.resize(0);
        const int rows = pages.read(kPageRows, &values);
        if (rows < 0)
            return false;
        const QVariant *row = values.constData();
        for (int r = 0; r < rows; ++r, row += fields) {
            if (sheetRow > request.rowsPerSheet) {
                book.addSheet();
                startSheet();
                sheetRow = 1;
            }
            for (int field = 1; field < fields; ++field)
                request.writeCell(book, sheetRow, field - 1, field, row[field], format);
            ++sheetRow;
        }
        progress.written.fetch_add(rows, std::memory_order_relaxed);
    }
    return true;
}

} // namespace

bool write(const Request &request, Progress &progress)
{
    if (request.path.isEmpty()) // not a local file: the model has said so
        return false;
    const DatabaseConnection connection(request.databaseName);
    HistoryPages pages(request.range, request.table, connection.database());
    if (pages.fieldCount() == 0) // the table cannot be read (warned)
        return false;
    progress.total = pages.count();
    WorkbookFile book(request.path);
    if (!writeRows(request, pages, book, progress))
        return false; // the unfinished workbook is discarded
    progress.packing = true;
    return book.commit();
}

} // namespace HistoryExport
