#include "workbook/xlsxlibrary.h"

#include "platform/dynamiclibrary.h"

#include <mutex>

namespace {

struct Loaded
{
    std::mutex lock;
    DynamicLibrary library{"libxlsxwriter.so.4"};
    XlsxLibrary functions = {};
    int users = 0;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

bool resolveAll(const DynamicLibrary &l, XlsxLibrary &f)
{
    bool ok = true;
    ok &= l.resolve("workbook_new_opt", f.workbook_new_opt);
    ok &= l.resolve("workbook_add_worksheet", f.workbook_add_worksheet);
    ok &= l.resolve("workbook_add_format", f.workbook_add_format);
    ok &= l.resolve("workbook_close", f.workbook_close);
    ok &= l.resolve("worksheet_set_column", f.worksheet_set_column);
    ok &= l.resolve("worksheet_write_string", f.worksheet_write_string);
    ok &= l.resolve("worksheet_write_number", f.worksheet_write_number);
    ok &= l.resolve("format_set_align", f.format_set_align);
    ok &= l.resolve("format_set_border", f.format_set_border);
    ok &= l.resolve("format_set_pattern", f.format_set_pattern);
    ok &= l.resolve("format_set_bg_color", f.format_set_bg_color);
    ok &= l.resolve("lxw_strerror", f.lxw_strerror);
    return ok;
}

} // namespace

const XlsxLibrary *XlsxLibrary::acquire()
{
    Loaded &state = loaded();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (!state.library.isOpen()) {
        if (!state.library.open())
            return nullptr;
        if (!resolveAll(state.library, state.functions)) {
            state.library.close();
            state.functions = {};
            return nullptr;
        }
    }
    ++state.users;
    return &state.functions;
}

void XlsxLibrary::release()
{
    Loaded &state = loaded();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.users <= 0 || --state.users > 0)
        return;
    state.library.close();
    state.functions = {};
}

bool XlsxLibrary::isLoaded()
{
    Loaded &state = loaded();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.library.isOpen();
}
