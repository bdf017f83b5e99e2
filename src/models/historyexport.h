#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQuery;
class QUrl;

// Writes history rows to an .xlsx workbook: a header row on a green fill, then
// one sheet row per query row, every cell centred with thin borders. Field 0
// of each row (the id) is left out, so field j goes to column j (from 1).
namespace HistoryExport {

// Gives the cell value of field `field`; numbers become number cells, other
// values text cells.
using CellValue = std::function<QVariant(int field, const QVariant &value)>;

// Writes the workbook to the local file of `url`, replacing an existing file
// only once the new one is complete. `rows` is read to its end when active.
bool write(const QUrl &url, const QStringList &headers, double columnWidth, QSqlQuery &rows,
           const CellValue &cellValue);

} // namespace HistoryExport
