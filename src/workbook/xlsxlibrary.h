#pragma once

#include <xlsxwriter.h>

// The libxlsxwriter functions that workbooks are written with, each typed as
// its declaration in <xlsxwriter.h> says.
#define TOLVANE_XLSX_FUNCTIONS(F)                                                                                    \
    F(lxw_version_id)                                                                                                \
    F(lxw_version)                                                                                                   \
    F(workbook_new_opt)                                                                                              \
    F(workbook_add_worksheet)                                                                                        \
    F(workbook_add_format)                                                                                           \
    F(workbook_close)                                                                                                \
    F(lxw_workbook_free)                                                                                             \
    F(worksheet_set_column)                                                                                          \
    F(worksheet_write_string)                                                                                        \
    F(worksheet_write_number)                                                                                        \
    F(format_set_align)                                                                                              \
    F(format_set_border)                                                                                             \
    F(format_set_pattern)                                                                                            \
    F(format_set_bg_color)                                                                                           \
    F(lxw_strerror)

// libxlsxwriter, loaded when the first workbook is written
// (platform/dynamiclibrary.h): it brings the crypto library with it, which a
// program that writes one workbook a day need not map from the start. Once
// loaded, it stays.
struct XlsxLibrary
{
#define TOLVANE_XLSX_MEMBER(name) decltype(&::name) name;
    TOLVANE_XLSX_FUNCTIONS(TOLVANE_XLSX_MEMBER)
#undef TOLVANE_XLSX_MEMBER

    // The functions, with the library loaded by the first call; null (with a
    // log line) while it cannot be loaded, or when the library is older than
    // the headers the program was built with. Any thread.
    static const XlsxLibrary *get();
};
