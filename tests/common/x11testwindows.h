#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdlib>
#include <cstring>
#include <optional>

#include <xcb/xcb.h>

// Creates top-level windows on an X display the way applications do, for the
// window-list tests. Every window it made is destroyed when it goes.
class X11TestWindows
{
public:
    struct Props
    {
        // WM_CLASS is written as "<instance>\0<className>\0" when className is set.
        std::optional<QByteArray> className;
        QByteArray instance = "instance";
        // _NET_WM_NAME (UTF8_STRING) and WM_NAME (STRING, Latin-1).
        std::optional<QString> netWmName;
        std::optional<QString> wmName;
        bool mapped = true;
        // Parent window; 0 for the root window.
        xcb_window_t parent = 0;
    };

    explicit X11TestWindows(const QString &display)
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
    ~X11TestWindows()
    {
        if (isConnected()) {
            for (xcb_window_t window : m_windows)
                xcb_destroy_window(m_connection, window);
            sync();
        }
        xcb_disconnect(m_connection);
    }
    X11TestWindows(const X11TestWindows &) = delete;
    X11TestWindows &operator=(const X11TestWindows &) = delete;

    bool isConnected() const { return m_connection && !xcb_connection_has_error(m_connection); }
    xcb_window_t root() const { return m_root; }

    // Creates (and maps, unless told not to) a window; returns once the
    // server has done it.
    xcb_window_t create(const Props &props)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, props.parent ? props.parent : m_root,
                          0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (props.className) {
            const QByteArray value = props.instance + '\0' + *props.className + '\0';
            setProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
        }
        if (props.netWmName)
            setProperty(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), props.netWmName->toUtf8());
        if (props.wmName)
            setProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, props.wmName->toLatin1());
        if (props.mapped)
            xcb_map_window(m_connection, window);
        m_windows.append(window);
        sync();
        return window;
    }

    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QByteArray &value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            uint32_t(value.size()), value.constData());
    }

    // The name of the type a property of a window is stored with; empty when
    // the property is missing.
    QByteArray propertyType(xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr);
        const xcb_atom_t type = reply ? reply->type : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        if (type == XCB_ATOM_NONE)
            return QByteArray();
        xcb_get_atom_name_reply_t *name =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, type), nullptr);
        const QByteArray result =
            name ? QByteArray(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)) : QByteArray();
        std::free(name);
        return result;
    }

    // Publishes a window manager's stacking list (bottom first) on the root
    // window; an empty list removes it.
    void setClientListStacking(const QVector<xcb_window_t> &windows)
    {
        const xcb_atom_t property = atom("_NET_CLIENT_LIST_STACKING");
        if (windows.isEmpty())
            xcb_delete_property(m_connection, m_root, property);
        else
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, property, XCB_ATOM_WINDOW, 32,
                                uint32_t(windows.size()), windows.constData());
        sync();
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // Returns once the server has handled every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QVector<xcb_window_t> m_windows;
};
