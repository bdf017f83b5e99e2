#include "platform/x11windowlist.h"
#include "log/logcategories.h"
#include "platform/platformslot.h"

#include <QDebug>
#include <QTextCodec>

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
    xcb_atom_t compoundText = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
};

xcb_get_property_cookie_t askProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t atom)
{
    return xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            X11WindowList::PropertyBytes / 4);
}

// An 8-bit property's bytes, read as text by its type: UTF8_STRING as UTF-8,
// COMPOUND_TEXT by its escape sequences, anything else (STRING) as Latin-1.
// Empty when missing.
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
    if (reply->type == atoms.utf8String)
        return QString::fromUtf8(bytes);
    if (reply->type == atoms.compoundText)
        return X11WindowList::fromCompoundText(bytes);
    return QString::fromLatin1(bytes);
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

// COMPOUND_TEXT is ISO 2022 text: escape sequences designate a character set
// into GL (bytes 0x21-0x7e) or GR (0xa0-0xff), ASCII and the right half of
// Latin-1 at the start; "ESC % G" ... "ESC % @" holds UTF-8, and
// "ESC % / F M L" a segment of L + 128 * M bytes in a named encoding.
struct Charset
{
    enum Kind { Latin1, JisRoman, Katakana, Codec, Unknown };
    Kind kind = Latin1;
    // For Codec: reads the bytes with their high bit set (the GR or EUC form).
    QTextCodec *codec = nullptr;
    int width = 1;
    // The final byte that designated the set.
    char final = 0;
    // For Codec: put before each character (see Designation).
    const char *lead = "";
};

// Characters that Qt's codecs read otherwise than Xlib, which wrote the
// titles: Xlib is followed. By set (final byte) and code (row << 8 | cell,
// each 0x21-0x7e).
struct CodeOverride
{
    char final;
    quint16 code;
    char16_t character;
};
const CodeOverride kCodeOverrides[] = {
    // GB 2312: katakana middle dot, horizontal bar.
    {'A', 0x2124, 0x30fb}, {'A', 0x212a, 0x2015},
    // JIS X 0208: wave dash, double vertical line, minus sign, cent, pound, not.
    {'B', 0x2141, 0x301c}, {'B', 0x2142, 0x2016}, {'B', 0x215d, 0x2212},
    {'B', 0x2171, 0x00a2}, {'B', 0x2172, 0x00a3}, {'B', 0x224c, 0x00ac},
    // JIS X 0212: tilde.
    {'D', 0x2237, 0x007e},
};

// The character Xlib reads for code in the set of final, or 0 when Qt's
// codec reads it the same.
char16_t codeOverride(char final, quint16 code)
{
    for (const CodeOverride &entry : kCodeOverrides) {
        if (entry.final == final && entry.code == code)
            return entry.character;
    }
    return 0;
}

struct Designation
{
    char final;
    const char *codec;
    // Put before each character for the codec: JIS X 0212 is EUC-JP's
    // third set, reached with SS3.
    const char *lead = "";
};

// 96-character sets (ESC - F, into GR): the right halves of ISO 8859.
const Designation kSets96[] = {
    {'A', "ISO-8859-1"},  {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},  {'D', "ISO-8859-4"},
    {'F', "ISO-8859-7"},  {'G', "ISO-8859-6"},  {'H', "ISO-8859-8"},  {'L', "ISO-8859-5"},
    {'M', "ISO-8859-9"},  {'T', "TIS-620"},     {'V', "ISO-8859-10"}, {'Y', "ISO-8859-13"},
    {'_', "ISO-8859-14"}, {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"},
};
// 94x94 sets (ESC $ ( F into GL, ESC $ ) F into GR), read in their EUC forms.
const Designation kSets94x94[] = {
    {'A', "GB2312"}, {'B', "EUC-JP"}, {'C', "EUC-KR"}, {'D', "EUC-JP", "\x8f"}};

template <size_t N>
Charset codecSet(const Designation (&table)[N], char final, int width)
{
    Charset set;
    set.kind = Charset::Unknown;
    set.width = width;
    set.final = final;
    for (const Designation &entry : table) {
        if (entry.final == final && (set.codec = QTextCodec::codecForName(entry.codec))) {
            set.kind = Charset::Codec;
            set.lead = entry.lead;
        }
    }
    return set;
}

// A 94-character set (ESC ( F into GL, ESC ) F into GR).
Charset set94(char final)
{
    Charset set;
    if (final == 'J')
        set.kind = Charset::JisRoman;
    else if (final == 'I')
        set.kind = Charset::Katakana;
    else if (final != 'B')
        set.kind = Charset::Unknown;
    return set;
}

// A run of graphic bytes of one half (GL or GR) in the set designated there.
QString decodeRun(const Charset &set, QByteArray bytes)
{
    switch (set.kind) {
    case Charset::Latin1:
        return QString::fromLatin1(bytes);
    case Charset::JisRoman:
        return QString::fromLatin1(bytes)
            .replace(QLatin1Char('\\'), QChar(0x00a5))
            .replace(QLatin1Char('~'), QChar(0x203e));
    case Charset::Katakana: {
        QString text;
        for (char byte : bytes)
            text += QChar(0xff61 + (uchar(byte) & 0x7f) - 0x21);
        return text;
    }
    case Charset::Codec: {
        for (char &byte : bytes)
            byte = char(uchar(byte) | 0x80);
        if (set.width != 2)
            return set.codec->toUnicode(bytes);
        // Two bytes a character; the codec reads the stretches between the
        // characters it would read otherwise than Xlib.
        QString text;
        QByteArray stretch;
        for (int i = 0; i < bytes.size(); i += 2) {
            const QByteArray pair = bytes.mid(i, 2);
            const char16_t character =
                pair.size() == 2 ? codeOverride(set.final, quint16((uchar(pair.at(0)) & 0x7f) << 8 | (uchar(pair.at(1)) & 0x7f)))
                                 : 0;
            if (!character) {
                stretch += set.lead + pair;
                continue;
            }
            text += set.codec->toUnicode(stretch) + QChar(character);
            stretch.clear();
        }
        return text + set.codec->toUnicode(stretch);
    }
    case Charset::Unknown:
        break;
    }
    return QString((bytes.size() + set.width - 1) / set.width, QChar::ReplacementCharacter);
}

// The text of an extended segment: "<encoding name>\x02<bytes>".
QString decodeExtendedSegment(const QByteArray &segment)
{
    const int stx = segment.indexOf('\x02');
    if (stx < 0)
        return QString(QChar::ReplacementCharacter);
    QByteArray name = segment.left(stx).toLower();
    const QByteArray bytes = segment.mid(stx + 1);
    if (name == "iso10646-1")
        name = "UTF-16BE";
    else if (name.endsWith("-0"))
        name.chop(2);
    QTextCodec *codec = QTextCodec::codecForName(name);
    return codec ? codec->toUnicode(bytes) : QString(QChar::ReplacementCharacter);
}

class CompoundTextReader
{
public:
    explicit CompoundTextReader(const QByteArray &bytes) : m_bytes(bytes) {}

    QString text()
    {
        while (m_pos < m_bytes.size()) {
            const uchar byte = at(m_pos);
            if (byte == 0x1b) {
                escapeSequence();
            } else if (m_utf8) {
                utf8Run();
            } else if (byte == 0x9b) {
                // CSI: a change of direction, nothing to show.
                ++m_pos;
                while (at(m_pos) >= 0x20 && at(m_pos) <= 0x3f)
                    ++m_pos;
                ++m_pos;
            } else if (byte <= 0x20 || byte == 0x7f) {
                // Space and the control characters stand for themselves in
                // every set; DEL shows nothing.
                if (byte != 0x7f)
                    m_text += QChar(byte);
                ++m_pos;
            } else if (byte < 0xa0 && byte >= 0x80) {
                ++m_pos;
            } else {
                graphicRun(byte >= 0xa0);
            }
        }
        return m_text;
    }

private:
    uchar at(int index) const { return index < m_bytes.size() ? uchar(m_bytes.at(index)) : uchar(0); }

    // ESC, intermediate bytes 0x20-0x2f, a final byte 0x30-0x7e.
    void escapeSequence()
    {
        int end = m_pos + 1;
        while (at(end) >= 0x20 && at(end) <= 0x2f)
            ++end;
        const QByteArray intermediates = m_bytes.mid(m_pos + 1, end - m_pos - 1);
        const char final = char(at(end));
        if (final < 0x30 || final > 0x7e) {
            m_pos = end;  // not a sequence: passed over up to the byte that ends it
            return;
        }
        m_pos = end + 1;
        if (intermediates == "(") {
            m_gl = set94(final);
        } else if (intermediates == ")") {
            m_gr = set94(final);
        } else if (intermediates == "-") {
            m_gr = codecSet(kSets96, final, 1);
        } else if (intermediates == "$(" || (intermediates == "$" && final >= 'A' && final <= 'C')) {
            m_gl = codecSet(kSets94x94, final, 2);
        } else if (intermediates == "$)") {
            m_gr = codecSet(kSets94x94, final, 2);
        } else if (intermediates == "%" && (final == 'G' || final == '@')) {
            m_utf8 = final == 'G';
        } else if (intermediates == "%/" && final >= '0' && final <= '4') {
            const int length = ((at(m_pos) & 0x7f) << 7) | (at(m_pos + 1) & 0x7f);
            m_text += decodeExtendedSegment(m_bytes.mid(m_pos + 2, length));
            m_pos += 2 + length;
        }
        // Other sequences (revisions, sets of other sizes) are passed over.
    }

    // The text of a UTF-8 segment up to the next escape sequence; a NUL
    // inside is text, as elsewhere. The segment lasts until "ESC % @": the
    // designations of other sequences inside it take effect after it (as
    // Xlib has it).
    void utf8Run()
    {
        int end = m_bytes.indexOf('\x1b', m_pos);
        if (end < 0)
            end = m_bytes.size();
        m_text += QString::fromUtf8(m_bytes.constData() + m_pos, end - m_pos);
        m_pos = end;
    }

    // The graphic bytes of one half from here on, in the set designated there.
    void graphicRun(bool right)
    {
        int end = m_pos + 1;
        while (end < m_bytes.size() && (right ? at(end) >= 0xa0 : (at(end) > 0x20 && at(end) < 0x7f)))
            ++end;
        m_text += decodeRun(right ? m_gr : m_gl, m_bytes.mid(m_pos, end - m_pos));
        m_pos = end;
    }

    const QByteArray &m_bytes;
    int m_pos = 0;
    // ASCII in GL and the right half of Latin-1 in GR at the start.
    Charset m_gl;
    Charset m_gr;
    bool m_utf8 = false;
    QString m_text;
};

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
        qCInfo(lcPlatform) << "No X display: no open windows to list";
        return result;
    }

    Atoms atoms;
    atoms.utf8String = internAtom(connection, "UTF8_STRING");
    atoms.compoundText = internAtom(connection, "COMPOUND_TEXT");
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

QString X11WindowList::fromCompoundText(const QByteArray &bytes)
{
    return CompoundTextReader(bytes).text();
}
