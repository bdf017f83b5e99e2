#pragma once

#include "common/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Reads an .xlsx workbook back through openpyxl (tests/fixtures/xlsx_dump.py),
// so tests see the cells as another program reads them.
namespace XlsxReader {

struct Cell
{
    QVariant value;
    QString type;    // "s" text, "n" number
    QString pattern; // fill pattern, e.g. "solid"
    QString fill;    // "RRGGBB" of a filled cell
    QStringList border; // left, right, top, bottom styles
    QString horizontal;
    QString vertical;
};

struct Workbook
{
    bool ok = false;
    QString error;
    QStringList sheets;
    QMap<QString, double> widths; // custom column widths by column letter
    int rowCount = 0;
    int columnCount = 0;
    QVector<QVector<Cell>> rows;

    QStringList rowValues(int row) const
    {
        QStringList values;
        for (const Cell &cell : rows.value(row))
            values << cell.value.toString();
        return values;
    }
};

inline Workbook read(const QString &path, int maxRows = -1)
{
    Workbook book;
    QProcess dump;
    QStringList args{TestSupport::fixture(QStringLiteral("xlsx_dump.py")), path};
    if (maxRows >= 0)
        args << QString::number(maxRows);
    dump.start(QStringLiteral(TOLVANE_PYTHON), args);
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0) {
        book.error = QString::fromLocal8Bit(dump.readAllStandardError());
        return book;
    }
    const QJsonObject root = QJsonDocument::fromJson(dump.readAllStandardOutput()).object();
    for (const QJsonValue &name : root.value(QStringLiteral("sheets")).toArray())
        book.sheets << name.toString();
    const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        book.widths.insert(it.key(), it.value().toDouble());
    book.rowCount = root.value(QStringLiteral("rowCount")).toInt();
    book.columnCount = root.value(QStringLiteral("columnCount")).toInt();
    for (const QJsonValue &row : root.value(QStringLiteral("rows")).toArray()) {
        QVector<Cell> cells;
        for (const QJsonValue &value : row.toArray()) {
            const QJsonObject o = value.toObject();
            Cell cell;
            cell.value = o.value(QStringLiteral("value")).toVariant();
            cell.type = o.value(QStringLiteral("type")).toString();
            cell.pattern = o.value(QStringLiteral("pattern")).toString();
            cell.fill = o.value(QStringLiteral("fill")).toString();
            for (const QJsonValue &side : o.value(QStringLiteral("border")).toArray())
                cell.border << side.toString();
            cell.horizontal = o.value(QStringLiteral("h")).toString();
            cell.vertical = o.value(QStringLiteral("v")).toString();
            cells << cell;
        }
        book.rows << cells;
    }
    book.ok = true;
    return book;
}

// Each worksheet of a large workbook at a glance (xlsx_dump.py --sheets): per
// sheet its name, rowCount and columnCount as declared, rows (counted), head
// (rows 1 and 2), lastRow and last (the last row's values). Empty, with a
// warning, when the workbook cannot be read.
inline QJsonArray sheets(const QString &path)
{
    QProcess dump;
    dump.start(QStringLiteral(TOLVANE_PYTHON),
               {TestSupport::fixture(QStringLiteral("xlsx_dump.py")), QStringLiteral("--sheets"), path});
    if (!dump.waitForFinished(120000) || dump.exitCode() != 0) {
        qWarning("cannot read %s: %s", qPrintable(path), dump.readAllStandardError().constData());
        return QJsonArray();
    }
    return QJsonDocument::fromJson(dump.readAllStandardOutput()).object().value(QStringLiteral("sheets")).toArray();
}

} // namespace XlsxReader
