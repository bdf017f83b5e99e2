#pragma once

#include <xlsxwriter.h>

// libxlsxwriter, loaded while a workbook is being written: it brings the
// crypto library with it, which a program that writes one workbook a day
// should not keep mapped. The library is loaded by the first acquire() and
// unloaded by the release() of the last user. Any thread.
struct XlsxLibrary
{
    lxw_workbook *(*workbook_new_opt)(const char *filename, lxw_workbook_options *options);
    lxw_worksheet *(*workbook_add_worksheet)(lxw_workbook *workbook, const char *sheetname);
    lxw_format *(*workbook_add_format)(lxw_workbook *workbook);
    lxw_error (*workbook_close)(lxw_workbook *workbook);
    lxw_error (*worksheet_set_column)(lxw_worksheet *worksheet, lxw_col_t first, lxw_col_t last, double width,
                                      lxw_format *format);
    lxw_error (*worksheet_write_string)(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col,
                                        const char *string, lxw_format *format);
    lxw_error (*worksheet_write_number)(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, double number,
                                        lxw_format *format);
    void (*format_set_align)(lxw_format *format, uint8_t alignment);
    void (*format_set_border)(lxw_format *format, uint8_t style);
    void (*format_set_pattern)(lxw_format *format, uint8_t index);
    void (*format_set_bg_color)(lxw_format *format, lxw_color_t color);
    char *(*lxw_strerror)(lxw_error error_num);

    // Null (logged) when the library cannot be loaded; every non-null
    // acquire() is matched by one release().
    static const XlsxLibrary *acquire();
    static void release();
    static bool isLoaded();
};
