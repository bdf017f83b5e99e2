#include "platform/x11windowlist.h"
#include "platform/platformslot.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace {

PlatformSlot<WindowList, X11WindowList> &slot()
{
    static PlatformSlot<WindowList, X11WindowList> holder;
    return holder;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> wrap(T *reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto reply = wrap(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms
{
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
};

xcb_get_property_cookie_t askProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t atom)
{
    return xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            X11WindowList::PropertyBytes / 4);
}

// An 8-bit property's bytes, read as text by its type: UTF8_STRING as UTF-8,
// anything else (STRING, and COMPOUND_TEXT as far as its Latin-1 part goes) as
// Latin-1. Empty when missing.
QString propertyText(xcb_connection_t *connection, xcb_get_property_cookie_t cookie, const Atoms &atoms,
                     int part = -1)
{
    const auto reply = wrap(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return QString();
    QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply.get())),
                     xcb_get_property_value_length(reply.get()));
    if (part >= 0) {
        // A list of NUL-ended strings: take the one asked for, else the first.
        const QList<QByteArray> parts = bytes.split('\0');
        bytes = (parts.size() > part && !parts.at(part).isEmpty()) ? parts.at(part) : parts.at(0);
    }
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return reply->type == atoms.utf8String ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// The window manager's client list, bottom first; empty without one.
std::vector<xcb_window_t> managedWindows(xcb_connection_t *connection, xcb_window_t root, const Atoms &atoms)
{
    std::vector<xcb_window_t> windows;
    if (atoms.clientListStacking == XCB_ATOM_NONE)
        return windows;
    const auto reply = wrap(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atoms.clientListStacking, XCB_ATOM_WINDOW, 0, 65536),
        nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return windows;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    windows.assign(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
    return windows;
}

// The mapped children of the root window, bottom first.
std::vector<xcb_window_t> mappedChildren(xcb_connection_t *connection, xcb_window_t root)
{
    std::vector<xcb_window_t> windows;
    const auto tree = wrap(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(count);
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(connection, children[i]));
    for (int i = 0; i < count; ++i) {
        const auto attributes = wrap(xcb_get_window_attributes_reply(connection, cookies[i], nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            windows.push_back(children[i]);
    }
    return windows;
}

} // namespace

WindowList *WindowList::instance()
{
    return slot().get();
}

void WindowList::setInstance(WindowList *list)
{
    slot().set(list);
}

QVector<WindowInfo> X11WindowList::visibleWindows()
{
    QVector<WindowInfo> result;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        qInfo() << "No X display: no open windows to list";
        return result;
    }

    Atoms atoms;
    atoms.utf8String = internAtom(connection, "UTF8_STRING");
    atoms.netWmName = internAtom(connection, "_NET_WM_NAME");
    atoms.clientListStacking = internAtom(connection, "_NET_CLIENT_LIST_STACKING");

    std::vector<xcb_window_t> windows;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        const xcb_window_t root = screen.data->root;
        std::vector<xcb_window_t> stack = managedWindows(connection, root, atoms);
        if (stack.empty())
            stack = mappedChildren(connection, root);
        // Topmost first.
        windows.insert(windows.end(), stack.rbegin(), stack.rend());
    }

    struct Cookies
    {
        xcb_get_property_cookie_t wmClass;
        xcb_get_property_cookie_t netWmName;
        xcb_get_property_cookie_t wmName;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows) {
        cookies.push_back({askProperty(connection, window, XCB_ATOM_WM_CLASS),
                           askProperty(connection, window, atoms.netWmName),
                           askProperty(connection, window, XCB_ATOM_WM_NAME)});
    }
    result.reserve(int(windows.size()));
    for (const Cookies &asked : cookies) {
        WindowInfo info;
        // WM_CLASS holds "instance\0class\0".
        info.className = propertyText(connection, asked.wmClass, atoms, 1);
        info.title = propertyText(connection, asked.netWmName, atoms);
        const QString wmName = propertyText(connection, asked.wmName, atoms);
        if (info.title.isEmpty())
            info.title = wmName;
        result.append(info);
    }
    xcb_disconnect(connection);
    return result;
}
