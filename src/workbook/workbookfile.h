#pragma once

#include <QString>
#include <QVariant>

struct lxw_format;
class WorkbookFilePrivate;

// .xlsx workbook written with libxlsxwriter in constant-memory mode: each row
// goes to disk once the next row is started, so rows must be written top to
// bottom and, within a row, left to right. It starts with one worksheet; cells
// go to the worksheet added last. Rows and columns count from 0.
//
// The workbook is built under a temporary name in the target's folder (where
// the library keeps its own temporary files too) and is renamed over the
// target only when libxlsxwriter has written it completely (commit()); a
// workbook that is not committed, or fails, leaves the target as it was and no
// temporary file behind.
class WorkbookFile
{
public:
    using Format = lxw_format *;

    enum Fill : int { NoFill = -1 };

    // Rows a worksheet holds.
    static constexpr int kMaxRows = 1048576;

    explicit WorkbookFile(const QString &path);
    ~WorkbookFile();

    // False when the workbook could not be started; every later call then does
    // nothing and commit() fails.
    bool isValid() const;

    // A new cell format centred horizontally and vertically, with a thin
    // border on all four sides if asked, and a solid fill of the colour
    // 0xRRGGBB unless NoFill. A format must not change once a cell uses it
    // (the library styles cells when it writes their row), so every variant
    // is a format of its own.
    Format addFormat(bool thinBorder, int fillRgb = NoFill);

    // Starts a further worksheet, under the library's default name; the
    // cells written from now on, and the column widths set, go there.
    void addSheet();

    void setColumnWidth(int column, double width);

    void writeText(int row, int column, const QString &text, Format format);
    void writeText(int row, int column, const char *utf8, Format format);
    void writeNumber(int row, int column, double number, Format format);
    // Numbers (integers, reals, booleans) as number cells, anything else as text.
    void writeValue(int row, int column, const QVariant &value, Format format);

    // Finishes the workbook and moves it into place. False, with a warning in
    // the log, when any step failed. With `contents`, the finished file is
    // also read back into it before it is moved: the bytes of this workbook,
    // whatever another writer puts at the path later.
    bool commit(QByteArray *contents = nullptr);

    QString errorString() const;

    // Drops the workbook at once, for a program that is ending: unlike
    // dropping it otherwise (the destructor of a workbook not committed),
    // this skips packing what was written, which takes seconds for a million
    // rows, but the library then keeps each worksheet's temporary file (one
    // without a name) open until the process ends.
    void abandon();

private:
    Q_DISABLE_COPY(WorkbookFile)
    WorkbookFilePrivate *d;
};
