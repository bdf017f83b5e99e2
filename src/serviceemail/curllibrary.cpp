#include "serviceemail/curllibrary.h"

#include "platform/dynamiclibrary.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

struct Loaded
{
    DynamicLibrary library{"libcurl.so.4"};
    CurlLibrary functions = {};
    void (*globalCleanup)() = nullptr;
    int users = 0;
    int idleMs = CurlLibrary::IdleUnloadMs;
    QPointer<QTimer> idle;  // a child of the application object, gone with it
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

bool resolveAll(const DynamicLibrary &l, CurlLibrary &f)
{
    bool ok = true;
    ok &= l.resolve("curl_multi_init", f.multi_init);
    ok &= l.resolve("curl_multi_cleanup", f.multi_cleanup);
    ok &= l.resolve("curl_multi_setopt", f.multi_setopt);
    ok &= l.resolve("curl_multi_add_handle", f.multi_add_handle);
    ok &= l.resolve("curl_multi_remove_handle", f.multi_remove_handle);
    ok &= l.resolve("curl_multi_socket_action", f.multi_socket_action);
    ok &= l.resolve("curl_multi_info_read", f.multi_info_read);
    ok &= l.resolve("curl_easy_init", f.easy_init);
    ok &= l.resolve("curl_easy_cleanup", f.easy_cleanup);
    ok &= l.resolve("curl_easy_setopt", f.easy_setopt);
    ok &= l.resolve("curl_easy_strerror", f.easy_strerror);
    ok &= l.resolve("curl_mime_init", f.mime_init);
    ok &= l.resolve("curl_mime_free", f.mime_free);
    ok &= l.resolve("curl_mime_addpart", f.mime_addpart);
    ok &= l.resolve("curl_mime_data", f.mime_data);
    ok &= l.resolve("curl_mime_type", f.mime_type);
    ok &= l.resolve("curl_mime_encoder", f.mime_encoder);
    ok &= l.resolve("curl_mime_filename", f.mime_filename);
    ok &= l.resolve("curl_slist_append", f.slist_append);
    ok &= l.resolve("curl_slist_free_all", f.slist_free_all);
    return ok;
}

void unload()
{
    Loaded &state = loaded();
    if (!state.library.isOpen() || state.users > 0)
        return;
    state.globalCleanup();
    state.library.close();
    state.functions = {};
}

bool load()
{
    Loaded &state = loaded();
    if (!state.library.open())
        return false;
    CurlLibrary functions = {};
    CURLcode (*globalInit)(long) = nullptr;
    void (*globalCleanup)() = nullptr;
    bool ok = resolveAll(state.library, functions);
    ok &= state.library.resolve("curl_global_init", globalInit);
    ok &= state.library.resolve("curl_global_cleanup", globalCleanup);
    if (ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        qWarning("SMTP: %s could not be initialised", state.library.fileName());
        ok = false;
    }
    if (!ok) {
        state.library.close();
        return false;
    }
    state.functions = functions;
    state.globalCleanup = globalCleanup;
    return true;
}

} // namespace

const CurlLibrary *CurlLibrary::acquire()
{
    Loaded &state = loaded();
    if (!state.library.isOpen() && !load())
        return nullptr;
    ++state.users;
    if (state.idle)
        state.idle->stop();
    return &state.functions;
}

void CurlLibrary::release()
{
    Loaded &state = loaded();
    if (state.users <= 0 || --state.users > 0)
        return;
    // Without an event loop to wait on, the library stays until the process ends.
    if (!QCoreApplication::instance())
        return;
    if (!state.idle) {
        state.idle = new QTimer(QCoreApplication::instance());
        state.idle->setSingleShot(true);
        QObject::connect(state.idle, &QTimer::timeout, state.idle, unload);
    }
    state.idle->start(state.idleMs);
}

bool CurlLibrary::isLoaded()
{
    return loaded().library.isOpen();
}

void CurlLibrary::setIdleUnloadMs(int ms)
{
    loaded().idleMs = ms;
}
