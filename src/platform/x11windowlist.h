#pragma once

#include "platform/windowlist.h"

// Reads the window list of the X display named by DISPLAY through xcb.
//
// With a window manager that publishes _NET_CLIENT_LIST_STACKING, its client
// windows are the top-level windows (minimised ones included, as they are
// still open). Without one, the mapped children of each screen's root window
// are. The class is the class part of WM_CLASS (its second string); the title
// is _NET_WM_NAME, or WM_NAME when that is missing or empty; WM_NAME may be a
// STRING (Latin-1) or COMPOUND_TEXT.
class X11WindowList : public WindowList
{
public:
    // At most this many bytes of a name or title are read; that is more
    // than any user of the list keeps.
    static constexpr int PropertyBytes = 4096;

    QVector<WindowInfo> visibleWindows() override;

    // The text of COMPOUND_TEXT bytes (the X Consortium's ISO 2022 form that
    // older X programs give their titles): Latin-1 and the other ISO 8859
    // sets, the Chinese, Japanese and Korean sets, UTF-8 and named-encoding
    // segments, each character as Xlib reads it. Characters of sets it does
    // not know come out as U+FFFD; the escape sequences themselves leave no
    // character in the text.
    static QString fromCompoundText(const QByteArray &bytes);
};
