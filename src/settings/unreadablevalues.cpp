#include "settings/unreadablevalues.h"

#include <QDataStream>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QTextCodec>
#include <QTimeZone>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace UnreadableValues {

namespace {

// One entry or header as QSettings cuts the file: a line, but a quoted
// stretch and a backslash run on past line ends, and a ';' outside quotes
// starts a comment.
struct Line
{
    int start = 0;
    int length = 0;
    int equals = -1;  // the first '=' outside quotes, or -1
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool nextLine(const QByteArray &data, int &pos, Line &line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    int start = pos;
    while (start < size && isBlank(data.at(start)))
        ++start;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;  // the end of a comment line before
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                // Both characters of a CR LF or LF CR line end.
                if (i < size && ((escaped == '\n' && data.at(i) == '\r') || (escaped == '\r' && data.at(i) == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key or section name: '\' stands for '/', "%XX" and "%UXXXX" for a
// character.
QString keyText(const QByteArray &data, int from, int to)
{
    QString key;
    int i = from;
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < to) {
            const int first = data.at(i + 1) == 'U' ? i + 2 : i + 1;
            const int digits = data.at(i + 1) == 'U' ? 4 : 2;
            bool ok = first + digits <= to;
            ushort value = 0;
            for (int k = first; ok && k < first + digits; ++k) {
                const int digit = hexDigit(data.at(k));
                ok = digit >= 0;
                value = ushort(value << 4 | (digit & 0xf));
            }
            if (ok) {
                key += QChar(value);
                i = first + digits;
                continue;
            }
        }
        key += QLatin1Char(c);
        ++i;
    }
    return key;
}

// The texts of a value as QSettings takes them from the file before it looks
// at their form: one text, or the items of a list (commas outside quotes).
// Quotes group, blanks around an unquoted text go, and backslash escapes
// stand for characters ("\n", "\x40", "\100", ...).
class ValueReader
{
public:
    ValueReader(const QByteArray &data, int from, int to, QTextCodec *codec)
        : m_data(data), m_pos(from), m_end(to), m_codec(codec)
    {
    }

    QStringList texts()
    {
        skipBlanks();
        while (m_pos < m_end) {
            const char c = m_data.at(m_pos);
            if (c == '\\') {
                if (!escape())
                    return finish(false);
            } else if (c == '"') {
                ++m_pos;
                m_quoted = true;
                m_inQuotes = !m_inQuotes;
                if (!m_inQuotes)
                    skipBlanks();
            } else if (c == ',' && !m_inQuotes) {
                if (!m_quoted)
                    chopBlanks();
                m_isList = true;
                m_items << m_current;
                m_current.clear();
                m_quoted = false;
                ++m_pos;
                skipBlanks();
            } else {
                plainRun();
            }
        }
        return finish(!m_quoted);
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_end && (m_data.at(m_pos) == ' ' || m_data.at(m_pos) == '\t'))
            ++m_pos;
        m_keep = m_current.size();
    }

    // Trailing blanks after the last escape or closing quote go.
    void chopBlanks()
    {
        while (m_current.size() > m_keep && (m_current.endsWith(QLatin1Char(' ')) || m_current.endsWith(QLatin1Char('\t'))))
            m_current.chop(1);
    }

    // The characters up to the next backslash, quote or comma.
    void plainRun()
    {
        int end = m_pos + 1;
        while (end < m_end && m_data.at(end) != '\\' && m_data.at(end) != '"' && m_data.at(end) != ',')
            ++end;
        if (m_codec)
            m_current += m_codec->toUnicode(m_data.constData() + m_pos, end - m_pos);
        else
            m_current += QString::fromLatin1(m_data.constData() + m_pos, end - m_pos);
        m_pos = end;
    }

    // One escape from the backslash on. False when the value ends inside it
    // (QSettings then keeps what it has without chopping blanks).
    bool escape()
    {
        ++m_pos;
        if (m_pos >= m_end)
            return false;
        const char c = m_data.at(m_pos++);
        static const char kSimple[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                          {'v', '\v'}, {'"', '"'},  {'?', '?'},   {'\'', '\''}, {'\\', '\\'}};
        for (const auto &simple : kSimple) {
            if (c == simple[0]) {
                m_current += QLatin1Char(simple[1]);
                m_keep = m_current.size();
                return true;
            }
        }
        if (c == 'x') {
            if (m_pos >= m_end)
                return false;
            if (hexDigit(m_data.at(m_pos)) >= 0)
                return number(16);
        } else if (c >= '0' && c <= '7') {
            --m_pos;
            return number(8);
        } else if ((c == '\n' || c == '\r') && m_pos < m_end) {
            const char next = m_data.at(m_pos);
            if ((next == '\n' || next == '\r') && next != c)
                ++m_pos;
        }
        // Any other escaped character is dropped.
        m_keep = m_current.size();
        return true;
    }

    // The digits of a hexadecimal or octal escape, as many as follow; the
    // character is their value's lowest 16 bits.
    bool number(int base)
    {
        quint32 value = 0;
        while (m_pos < m_end) {
            const int digit = hexDigit(m_data.at(m_pos));
            if (digit < 0 || digit >= base)
                break;
            value = value * quint32(base) + quint32(digit);
            ++m_pos;
        }
        m_current += QChar(ushort(value));
        if (m_pos >= m_end)
            return false;
        m_keep = m_current.size();
        return true;
    }

    QStringList finish(bool chop)
    {
        if (chop)
            chopBlanks();
        if (!m_isList)
            return {m_current};
        return m_items << m_current;
    }

    const QByteArray &m_data;
    int m_pos;
    const int m_end;
    QTextCodec *const m_codec;
    QString m_current;
    QStringList m_items;
    int m_keep = 0;  // size of m_current that chopping blanks leaves
    bool m_inQuotes = false;
    bool m_quoted = false;  // the current text had a quote
    bool m_isList = false;
};

// The types whose reading takes a fixed number of bytes, or a text or byte
// array read in bounded steps, and needs nothing beyond QtCore; with each
// whether QSettings writes it as text ("@ByteArray(...)" for bytes) or hands
// it to QDataStream.
struct PlainType
{
    int type;
    bool writtenAsText;
};

const PlainType kPlainTypes[] = {
    {QMetaType::Bool, true},      {QMetaType::Int, true},        {QMetaType::UInt, true},
    {QMetaType::LongLong, true},  {QMetaType::ULongLong, true},  {QMetaType::Double, true},
    {QMetaType::QString, true},   {QMetaType::QByteArray, true}, {QMetaType::QChar, false},
    {QMetaType::QDate, false},    {QMetaType::QTime, false},     {QMetaType::QDateTime, false},
    {QMetaType::Long, false},     {QMetaType::Short, false},     {QMetaType::Char, false},
    {QMetaType::ULong, false},    {QMetaType::UShort, false},    {QMetaType::UChar, false},
    {QMetaType::Float, false},    {QMetaType::SChar, false},
};

const PlainType *plainType(int type)
{
    const auto found = std::find_if(std::begin(kPlainTypes), std::end(kPlainTypes),
                                    [type](const PlainType &plain) { return plain.type == type; });
    return found == std::end(kPlainTypes) ? nullptr : found;
}

// The stream of a value as QSettings reads and writes it: a date-time as
// "@DateTime(" in Qt 5.6's stream form, any other value as "@Variant(" in the 4.0
// form.
QDataStream::Version streamVersion(bool dateTime)
{
    return dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0;
}

// The type QVariant makes of a stream's type number: streams before Qt 5
// number the types from 31 on (long, short, char, float ...) 97 higher, so
// QSettings writes a long as 129. (It maps some numbers below 128 too, but
// none onto a plain type.)
int loadedType(quint32 number, QDataStream::Version version)
{
    if (version < QDataStream::Qt_5_0 && number >= 128 && number != quint32(QMetaType::User))
        number -= 97;
    return number > quint32(QMetaType::User) ? QMetaType::UnknownType : int(number);
}

// A name that can only name a zone of the system's zone database: letters,
// digits and "_+-:" in sections between slashes, none empty (no "." or ".."
// either, so no other file is reached).
bool isZoneName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QStringRef &section : name.splitRef(QLatin1Char('/'))) {
        if (section.isEmpty() || section.at(0) == QLatin1Char('-'))
            return false;
        for (const QChar c : section) {
            const ushort u = c.unicode();
            const bool letterOrDigit = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
            if (!letterOrDigit && u != '_' && u != '+' && u != '-' && u != ':')
                return false;
        }
    }
    return true;
}

// The zone of a date-time, read from in as QDataStream reads it, is one Qt
// can load. Qt looks the zone up by the name the stream gives, so the name is
// looked at first.
bool hasLoadableZone(QDataStream &in, const QByteArray &stream)
{
    QDataStream peek(stream);
    peek.setVersion(in.version());
    peek.skipRawData(int(in.device()->pos()));
    QString name;
    peek >> name;
    if (name == QLatin1String("OffsetFromUtc"))
        peek >> name;
    if (peek.status() != QDataStream::Ok || !isZoneName(name))
        return false;
    QTimeZone zone;
    in >> zone;
    return zone.isValid();
}

// Whether a date-time in Qt 5.6's stream form can be written again. The zone kind is
// a byte that Qt takes unmasked: any byte with both low bits set makes a
// date-time in a time zone, but only the byte 3 is followed by the zone;
// writing a date-time in a time zone without a valid zone crashes.
bool hasWritableZoneKind(const QByteArray &stream)
{
    QDataStream in(stream);
    in.setVersion(streamVersion(true));
    quint32 type = 0;
    qint8 isNull = 0;
    qint64 julianDay = 0;
    quint32 milliseconds = 0;
    qint8 zoneKind = 0;
    in >> type >> isNull >> julianDay >> milliseconds >> zoneKind;
    if ((zoneKind & Qt::TimeZone) != Qt::TimeZone)
        return true;
    return zoneKind == Qt::TimeZone && hasLoadableZone(in, stream);
}

QVariant load(const QByteArray &stream, QDataStream::Version version)
{
    QDataStream in(stream);
    in.setVersion(version);
    QVariant value;
    in >> value;
    return value;
}

QByteArray save(const QVariant &value, QDataStream::Version version)
{
    QByteArray stream;
    QDataStream out(&stream, QIODevice::WriteOnly);
    out.setVersion(version);
    out << value;
    return stream;
}

// Whether the value QSettings reads from stream is what it reads again after
// writing it: a date in Qt 5.6's stream form that Qt 4.0's stream form QSettings writes it in
// cannot hold (before the year -4713, say) would come back as another one.
bool survivesRewrite(const QByteArray &stream, QDataStream::Version version)
{
    const QVariant first = load(stream, version);
    const PlainType *plain = plainType(first.userType());
    if (plain && plain->writtenAsText)
        return true;
    const QDataStream::Version rewritten = streamVersion(first.userType() == QMetaType::QDateTime);
    const QVariant second = load(save(first, rewritten), rewritten);
    // Compared as values, and as written where a value is not equal to
    // itself (a float that is not a number).
    return first.userType() == second.userType()
        && (first == second || save(first, QDataStream::Qt_5_6) == save(second, QDataStream::Qt_5_6));
}

// Whether QSettings reads text safely and writes what it read back
// unchanged: a text that it hands to QDataStream must hold a plain value,
// and a date-time in a time zone one that Qt can load.
bool isReadable(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')) || !text.endsWith(QLatin1Char(')'))
        || text.startsWith(QLatin1String("@ByteArray(")))
        return true;
    const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
    if (!dateTime && !text.startsWith(QLatin1String("@Variant(")))
        return true;
    // The stream as QSettings gives it to QDataStream (the closing
    // parenthesis included): the type, for "@DateTime(" a null flag, then
    // the value.
    const QByteArray stream = text.mid(dateTime ? 10 : 9).toLatin1();
    if (stream.size() < 4)
        return false;
    const QDataStream::Version version = streamVersion(dateTime);
    const int type = loadedType(qFromBigEndian<quint32>(stream.constData()), version);
    if (!plainType(type))
        return false;
    if (type == QMetaType::QDateTime && dateTime && !hasWritableZoneKind(stream))
        return false;
    return survivesRewrite(stream, version);
}

// The key with the characters that would break a log line made visible.
QString visibleKey(const QString &key)
{
    QString visible;
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            visible += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            visible += c;
    }
    return visible;
}

} // namespace

Scan remove(const QByteArray &data)
{
    Scan scan;
    QSet<QString> seen;
    QTextCodec *codec = nullptr;
    int pos = 0;
    // A file that starts with the UTF-8 byte order mark is read as UTF-8.
    if (data.startsWith("\xef\xbb\xbf")) {
        codec = QTextCodec::codecForName("UTF-8");
        pos = 3;
    }
    QString section;
    int copied = 0;
    Line line;
    while (nextLine(data, pos, line)) {
        if (data.at(line.start) == '[') {
            const int close = data.indexOf(']', line.start);
            const int end = (close < 0 || close >= line.start + line.length) ? line.start + line.length : close;
            const QByteArray name = data.mid(line.start + 1, end - line.start - 1).trimmed();
            if (qstricmp(name.constData(), "general") == 0)
                section.clear();
            else if (qstricmp(name.constData(), "%general") == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = keyText(name, 0, name.size()) + QLatin1Char('/');
            continue;
        }
        if (line.equals < 0)
            continue;
        const QStringList texts =
            ValueReader(data, line.equals + 1, line.start + line.length, codec).texts();
        if (std::all_of(texts.cbegin(), texts.cend(), isReadable))
            continue;
        int keyEnd = line.equals;
        while (keyEnd > line.start && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString key = visibleKey(section + keyText(data, line.start, keyEnd));
        if (!seen.contains(key)) {
            seen.insert(key);
            scan.keys << key;
        }
        scan.text += data.mid(copied, line.start - copied);
        copied = line.start + line.length;
    }
    scan.text += data.mid(copied);
    return scan;
}

} // namespace UnreadableValues
