#include "workbook/xlsxlibrary.h"

#include "log/logcategories.h"
#include "platform/dynamiclibrary.h"

// The library's name as the headers give it.
#define TOLVANE_XLSX_SONAME "libxlsxwriter.so." LXW_SOVERSION

TOLVANE_DLOPEN_NOTE(xlsxNote, "workbook", "Writes the daily report and the history exports as .xlsx workbooks",
                    "recommended", TOLVANE_XLSX_SONAME);

namespace {

QString setUp(DynamicLibrary &library, XlsxLibrary &xlsx)
{
#define TOLVANE_XLSX_RESOLVE(name) library.resolve(#name, xlsx.name);
    TOLVANE_XLSX_FUNCTIONS(TOLVANE_XLSX_RESOLVE)
#undef TOLVANE_XLSX_RESOLVE
    if (!library.resolvedAll())
        return QString();  // the loader names what is missing
    // The calls and structures (the workbook options) are those of the
    // headers' version: an older library may not know all of them.
    if (xlsx.lxw_version_id() < LXW_VERSION_ID)
        return QStringLiteral("its version is %1; the program needs %2 or later")
            .arg(QString::fromLatin1(xlsx.lxw_version()), QStringLiteral(LXW_VERSION));
    return QString();
}

} // namespace

const XlsxLibrary *XlsxLibrary::get()
{
    static XlsxLibrary functions = {};
    static DynamicLibrary library(TOLVANE_XLSX_SONAME, lcWorkbook,
                                  [](DynamicLibrary &opened) { return setUp(opened, functions); });
    return library.load() ? &functions : nullptr;
}
