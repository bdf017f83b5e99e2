#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

// Looks at the top-level windows of one program on an X display without a
// window manager (the children of the root window), and closes one the way a
// window manager's close button does.
class ProgramWindows
{
public:
    struct Window
    {
        xcb_window_t id = 0;
        QString title;
        bool viewable = false;
    };

    // instanceName: the first string of WM_CLASS, the program's file name.
    ProgramWindows(const QString &display, const QByteArray &instanceName)
        : m_instance(instanceName)
    {
        int screenNumber = 0;
        m_connection = xcb_connect(display.toLatin1().constData(), &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
    }
    ~ProgramWindows() { xcb_disconnect(m_connection); }
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    bool isConnected() const { return m_connection && !xcb_connection_has_error(m_connection); }

    // The program's top-level windows, mapped or not.
    QVector<Window> windows()
    {
        QVector<Window> result;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return result;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i) {
            const QByteArray wmClass = property(children[i], XCB_ATOM_WM_CLASS);
            if (wmClass.split('\0').value(0) != m_instance)
                continue;
            Window window;
            window.id = children[i];
            window.title = QString::fromUtf8(property(children[i], atom("_NET_WM_NAME")));
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            result.append(window);
        }
        std::free(tree);
        return result;
    }

    // The program's viewable windows' titles.
    QStringList viewableTitles()
    {
        QStringList titles;
        for (const Window &window : windows())
            if (window.viewable)
                titles << window.title;
        return titles;
    }

    // The first viewable window with this title, or 0.
    xcb_window_t viewableWindow(const QString &title)
    {
        for (const Window &window : windows())
            if (window.viewable && window.title == title)
                return window.id;
        return 0;
    }

    // Asks the window to close (WM_DELETE_WINDOW), as a title-bar button would.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    // The sizes of the icon images the window offers the window manager and
    // the task bar (_NET_WM_ICON: width, height and the pixels of each).
    QVector<int> iconSizes(xcb_window_t window)
    {
        QVector<int> sizes;
        // Long enough for every image of a 256-pixel icon set.
        const uint32_t longs = 4 * 1024 * 1024;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, longs), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i + 1 < count;) {
                const uint32_t width = data[i];
                const uint32_t height = data[i + 1];
                if (width != height || width == 0)
                    break;
                sizes << int(width);
                i += 2 + int(width * height);
            }
        }
        std::free(reply);
        return sizes;
    }

private:
    QByteArray property(xcb_window_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        QByteArray value;
        if (reply && reply->format == 8)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    QByteArray m_instance;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};
