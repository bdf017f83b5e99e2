#pragma once

#include <QString>
#include <QVector>

// One visible top-level window: its class name and its title. Either may be
// empty; users of the list decide what to skip.
struct WindowInfo
{
    QString className;
    QString title;

    bool operator==(const WindowInfo &other) const
    {
        return className == other.className && title == other.title;
    }
};

// The desktop's visible top-level windows.
class WindowList
{
public:
    virtual ~WindowList() = default;

    // The windows from the top of the stacking order down. Without a display
    // the list is empty.
    virtual QVector<WindowInfo> visibleWindows() = 0;

    // The implementation in use: the X11 one unless a stand-in is set.
    static WindowList *instance();
    // Installs a stand-in (not taken over); nullptr restores the default.
    static void setInstance(WindowList *list);
};
