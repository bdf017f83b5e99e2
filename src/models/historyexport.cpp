#include "models/historyexport.h"

#include "log/logcategories.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace HistoryExport {

namespace {

constexpr int kHeaderFill = 0xC4D79B;
constexpr int kDataFill = 0xFFFFFF;

} // namespace

bool write(const QUrl &url, const QStringList &headers, double columnWidth, QSqlQuery &rows,
           const CellWriter &writeCell)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty()) {
        qCWarning(lcModels, "not a local file: %s", qPrintable(url.toDisplayString()));
        return false;
    }
    WorkbookFile book(path);
    const WorkbookFile::Format header = book.addFormat(true, kHeaderFill);
    for (int k = 0; k < headers.size(); ++k) {
        book.setColumnWidth(k, columnWidth);
        book.writeText(0, k, headers.at(k), header);
    }
    // Data cells: the header's alignment and borders on a white fill.
    const WorkbookFile::Format format = book.addFormat(true, kDataFill);

    if (rows.isActive()) {
        const int fields = rows.record().count();
        int sheetRow = 1;
        while (book.isValid() && rows.next()) {
            for (int field = 1; field < fields; ++field)
                writeCell(book, sheetRow, field - 1, field, rows.value(field), format);
            ++sheetRow;
        }
        if (rows.lastError().isValid()) {
            qCWarning(lcModels, "reading the rows failed: %s", qPrintable(rows.lastError().text()));
            return false; // the unfinished workbook is discarded
        }
    }
    return book.commit();
}

} // namespace HistoryExport
