/*
 * Writes a libxlsxwriter workbook under a hidden temporary name beside the target and renames it
 * over the target in commit(). The private part keeps only the first error, so a later failure
 * never hides the cause. Each write first checks the sheet pointer, which is null after a failed
 * start, after a failed addSheet and after commit, so calls on a broken workbook do nothing. The
 * destructor and abandon() both go through discard(), which frees any open workbook and removes
 * the temporary file unless commit() cleared its path.
 */
#include "workbook/workbookfile.h"

#include "log/logcategories.h"
#include "workbook/xlsxlibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

class WorkbookFilePrivate
{
public:
    // Null when the library could not be loaded; then workbook and sheet stay null as well.
    const XlsxLibrary *xlsx = nullptr;
    QString path;
    QString tempPath;
    // The target's folder, for the library's own temporary files.
    QByteArray tempFolder;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    QString error;

    // The first failure wins; for example a failed cell after a failed column width still reports
    // the column width.
    void fail(const QString &what)
    {
        if (error.isEmpty())
            error = what;
    }
    void check(lxw_error result, const char *what)
    {
        if (result != LXW_NO_ERROR)
            fail(QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(xlsx->lxw_strerror(result))));
    }
    // With packing, workbook_close writes the partial file, which is then deleted. Without it, the
    // workbook is only freed, which is what makes abandon() quick.
    void discard(bool packing = true)
    {
        if (workbook) {
            if (packing)
                xlsx->workbook_close(workbook); // frees the workbook; the partial file goes below
            else
                xlsx->lxw_workbook_free(workbook);
            workbook = nullptr;
            sheet = nullptr;
        }
        // Empty after a successful commit or when the library was missing, so no file is deleted
        // in those cases.
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
    }
};

WorkbookFile::WorkbookFile(const QString &path)
    : d(new WorkbookFilePrivate)
{
    d->path = path;
    const QFileInfo target(path);
    // A path ending in a separator has an empty file name.
    if (path.isEmpty() || target.fileName().isEmpty()) {
        d->fail(QStringLiteral("no file name"));
        return;
    }
    // Same folder as the target, so that the final rename replaces the file in
    // one step; the leading dot keeps it out of ordinary listings meanwhile.
    // The library's own temporary files (each removed as soon as it is made)
    // go there too: a folder of whoever writes the workbook, where its space
    // is, rather than a shared one.
    d->tempFolder = QFile::encodeName(target.absolutePath());
    // For example, a target /data/report.xlsx and the random value 0x1a2b give
    // /data/.report.xlsx.00001a2b.part: eight hex digits, zero-padded.
    d->tempPath = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                 QLatin1Char('0')));
    d->xlsx = XlsxLibrary::get();
    if (!d->xlsx) {
        d->fail(QStringLiteral("the workbook library cannot be loaded"));
        // No temporary file was made, so discard() must not try to remove one.
        d->tempPath.clear();
        return;
    }
    const QByteArray tempName = QFile::encodeName(d->tempPath);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    // The pointer refers to the member's bytes, which live as long as this object.
    options.tmpdir = d->tempFolder.data();
    d->workbook = d->xlsx->workbook_new_opt(tempName.constData(), &options);
    if (d->workbook)
        d->sheet = d->xlsx->workbook_add_worksheet(d->workbook, nullptr);
    // The sheet stays null when the workbook failed, so this one test covers both steps.
    if (!d->sheet)
        d->fail(QStringLiteral("cannot start the workbook"));
}

WorkbookFile::~WorkbookFile()
{
    // After a successful commit the workbook is null and tempPath is empty, so this does nothing.
    d->discard();
    delete d;
}

void WorkbookFile::abandon()
{
    d->discard(false);
}

bool WorkbookFile::isValid() const
{
    return d->sheet && d->error.isEmpty();
}

void WorkbookFile::addSheet()
{
    if (!d->sheet)
        return;
    // On failure the sheet becomes null, which turns every later write and commit's rename into a
    // failure or a no-op.
    d->sheet = d->xlsx->workbook_add_worksheet(d->workbook, nullptr);
    if (!d->sheet)
        d->fail(QStringLiteral("cannot add a worksheet"));
}

WorkbookFile::Format WorkbookFile::addFormat(bool thinBorder, int fillRgb)
{
    if (!d->workbook)
        return nullptr;
    lxw_format *format = d->xlsx->workbook_add_format(d->workbook);
    if (!format)
        return nullptr;
    // The horizontal and vertical alignments are separate settings, so both calls are needed.
    d->xlsx->format_set_align(format, LXW_ALIGN_CENTER);
    d->xlsx->format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (thinBorder)
        d->xlsx->format_set_border(format, LXW_BORDER_THIN);
    if (fillRgb != NoFill) {
        d->xlsx->format_set_pattern(format, LXW_PATTERN_SOLID);
        // The mask keeps 24 bits, so 0x12FFEEDD becomes 0xFFEEDD.
        d->xlsx->format_set_bg_color(format, lxw_color_t(fillRgb & 0xFFFFFF));
    }
    return format;
}

void WorkbookFile::setColumnWidth(int column, double width)
{
    // The same column is passed as both the first and the last of the range.
    if (d->sheet)
        d->check(d->xlsx->worksheet_set_column(d->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr),
                 "column width");
}

void WorkbookFile::writeText(int row, int column, const QString &text, Format format)
{
    // Most cells are short ASCII (times and readings): copy those without
    // building a UTF-8 array for each cell.
    char ascii[64];
    const int length = text.size();
    // Fewer than 64 characters leaves room for the NUL terminator.
    if (length < int(sizeof(ascii))) {
        const QChar *chars = text.constData();
        int i = 0;
        // The loop stops at NUL, which would cut the C string short, and at any non-ASCII
        // character. "12.5" is copied directly; "50℃" falls through to UTF-8.
        for (; i < length && chars[i].unicode() > 0 && chars[i].unicode() < 0x80; ++i)
            ascii[i] = char(chars[i].unicode());
        if (i == length) {
            ascii[length] = '\0';
            writeText(row, column, ascii, format);
            return;
        }
    }
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the call.
    writeText(row, column, text.toUtf8().constData(), format);
}

void WorkbookFile::writeText(int row, int column, const char *utf8, Format format)
{
    if (d->sheet)
        d->check(d->xlsx->worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), utf8, format), "text cell");
}

void WorkbookFile::writeNumber(int row, int column, double number, Format format)
{
    if (d->sheet)
        d->check(d->xlsx->worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), number, format),
                 "number cell");
}

void WorkbookFile::writeValue(int row, int column, const QVariant &value, Format format)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        // A Bool is written as the number 1 or 0; every other type, dates included, goes through
        // toString().
        writeNumber(row, column, value.toDouble(), format);
        break;
    default:
        writeText(row, column, value.toString(), format);
        break;
    }
}

bool WorkbookFile::commit(QByteArray *contents)
{
    if (d->workbook) {
        const lxw_error closed = d->xlsx->workbook_close(d->workbook);
        // Clearing the pointers stops discard() from closing the workbook a second time.
        d->workbook = nullptr;
        d->sheet = nullptr;
        d->check(closed, "saving");
    }
    // The file is read before the rename, so the bytes are this workbook's even if the target is
    // replaced later.
    if (d->error.isEmpty() && contents) {
        QFile written(d->tempPath);
        if (written.open(QIODevice::ReadOnly))
            *contents = written.readAll();
        // An empty file counts as a failure even when the read reports no error.
        if (written.error() != QFileDevice::NoError || contents->isEmpty())
            d->fail(QStringLiteral("cannot read the workbook back: %1").arg(written.errorString()));
    }
    // On POSIX, rename replaces an existing target in one step; the temporary file is in the
    // target's folder, so the source and the target are on the same file system.
    if (d->error.isEmpty()
        && std::rename(QFile::encodeName(d->tempPath).constData(), QFile::encodeName(d->path).constData()) != 0)
        d->fail(QStringLiteral("cannot move the workbook into place: %1").arg(qt_error_string(errno)));
    if (!d->error.isEmpty()) {
        qCWarning(lcWorkbook, "Workbook %s not written: %s", qPrintable(d->path), qPrintable(d->error));
        // The workbook is already closed, so this only deletes the temporary file.
        d->discard();
        if (contents)
            contents->clear();
        return false;
    }
    // The file now lives at the target path, so the destructor must not remove anything.
    d->tempPath.clear();
    return true;
}

QString WorkbookFile::errorString() const
{
    return d->error;
}
