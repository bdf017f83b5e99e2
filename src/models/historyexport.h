#pragma once

#include "workbook/workbookfile.h"

#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQuery;
class QUrl;

// Writes history rows to an .xlsx workbook: a header row on a green fill, then
// one sheet row per query row, every cell centred with thin borders. Field 0
// of each row (the id) is left out, so field j goes to column j (from 1).
namespace HistoryExport {

// Writes the cell of field `field`, whose stored value is `value`, at row and
// column of the sheet with the given format.
using CellWriter = std::function<void(WorkbookFile &book, int row, int column, int field, const QVariant &value,
                                      WorkbookFile::Format format)>;

// Writes the workbook to the local file of `url`, replacing an existing file
// only once the new one is complete. `rows` is read to its end when active.
bool write(const QUrl &url, const QStringList &headers, double columnWidth, QSqlQuery &rows,
           const CellWriter &writeCell);

} // namespace HistoryExport
