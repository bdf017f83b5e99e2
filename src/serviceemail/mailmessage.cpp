#include "serviceemail/mailmessage.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

const int kMaxLine = 76;       // lines that carry encoded words
const int kFoldLength = 78;    // lines of plain text, where a blank allows it
const int kLineLimit = 998;    // no line, ever
const QByteArray kWordStart = QByteArrayLiteral("=?UTF-8?B?");
const QByteArray kWordEnd = QByteArrayLiteral("?=");
const QByteArray kFold = QByteArrayLiteral("\r\n ");

bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Characters that may stand in a display name without quotes (atext and blank).
bool isAtomText(const QString &text)
{
    static const QRegularExpression atoms(QStringLiteral("^[A-Za-z0-9!#$%&'*+\\-/=?^_`{|}~ ]*$"));
    return atoms.match(text).hasMatch() && !text.contains(QLatin1String("=?"));
}

// The most UTF-8 bytes that fit into one encoded word with room characters.
int bytesPerWord(int room)
{
    const int base64Chars = room - kWordStart.size() - kWordEnd.size();
    return qMax(2, base64Chars / 4) * 3;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// text with CR LF put before some of its blanks, so that lines stay within
// kFoldLength characters where a blank allows it; unfolding gives text back.
// A line is folded only before a blank that a non-blank follows, and only
// after something that is not blank: the header's name counts, so a text
// that starts with a blank may fold at that blank. False when a line would
// still be longer than kLineLimit. firstLineUsed: characters already on the
// first line.
bool foldAtBlanks(const QByteArray &text, int firstLineUsed, QByteArray *folded)
{
    QByteArray out;
    int lineBegin = 0;                 // index in out where the current line starts
    int lead = firstLineUsed;          // characters before lineBegin on the same line
    bool content = firstLineUsed > 0;  // a non-blank stands on the line before out's end
    int breakAt = -1;                  // a blank on this line before which the line may fold
    int longest = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (isBlank(c) && content && i + 1 < text.size() && !isBlank(text.at(i + 1)))
            breakAt = out.size();
        out += c;
        content = content || !isBlank(c);
        if (lead + out.size() - lineBegin > kFoldLength && breakAt >= lineBegin) {
            longest = qMax(longest, lead + breakAt - lineBegin);
            out.insert(breakAt, "\r\n");
            lineBegin = breakAt + 2;
            lead = 0;
            breakAt = -1;
            content = out.size() > lineBegin + 1;  // the blank, then what followed it
        }
    }
    longest = qMax(longest, lead + out.size() - lineBegin);
    if (longest > kLineLimit)
        return false;
    *folded = out;
    return true;
}

QString withoutControls(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return result;
}

QByteArray messageIdDomain(const QString &address)
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.\\-]+$"));
    const QString domain = address.mid(address.lastIndexOf(QLatin1Char('@')) + 1);
    if (address.contains(QLatin1Char('@')) && hostName.match(domain).hasMatch())
        return domain.toLatin1();
    return QByteArrayLiteral("localhost");
}

} // namespace

namespace MailHeaders {

bool isSafeAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

bool isSafeName(const QString &name)
{
    for (QChar c : name) {
        if (isControl(c))
            return false;
    }
    return true;
}

QByteArray encodedWords(const QString &text, int firstLineUsed)
{
    QByteArray result;
    QByteArray chunk;
    int limit = bytesPerWord(kMaxLine - firstLineUsed);
    const auto flush = [&]() {
        if (!result.isEmpty())
            result += kFold;
        result += kWordStart + chunk.toBase64() + kWordEnd;
        chunk.clear();
        limit = bytesPerWord(kMaxLine - 1);
    };
    const QVector<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        const QByteArray bytes = QString::fromUcs4(&codePoint, 1).toUtf8();
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > limit)
            flush();
        chunk += bytes;
    }
    if (!chunk.isEmpty() || result.isEmpty())
        flush();
    return result;
}

QByteArray subject(const QString &text, int firstLineUsed)
{
    const QString clean = withoutControls(text);
    QByteArray folded;
    if (isPlainAscii(clean) && !clean.contains(QLatin1String("=?"))
        && foldAtBlanks(clean.toLatin1(), firstLineUsed, &folded))
        return folded;
    return encodedWords(clean, firstLineUsed);
}

QByteArray mailbox(const QString &name, const QString &address, int firstLineUsed)
{
    QByteArray phrase;
    if (name.isEmpty())
        return '<' + address.toUtf8() + '>';
    if (isPlainAscii(name)) {
        // Atoms, or a quoted string; both may fold at their blanks.
        QByteArray plain = name.toLatin1();
        if (!isAtomText(name)) {
            plain.replace('\\', "\\\\").replace('"', "\\\"");
            plain = '"' + plain + '"';
        }
        if (foldAtBlanks(plain, firstLineUsed, &phrase))
            return phrase + '<' + address.toUtf8() + '>';
    }
    // An encoded word must end before white space.
    return encodedWords(name, firstLineUsed) + " <" + address.toUtf8() + '>';
}

QList<QByteArray> headerLines(const MailMessage &message, const QStringList &recipients, const QDateTime &now)
{
    QList<QByteArray> lines;
    lines << "From: " + mailbox(message.senderName, message.senderAddress, 6);

    QByteArray to = "To: ";
    int lineLength = to.size();
    for (int i = 0; i < recipients.size(); ++i) {
        const QByteArray address = recipients.at(i).toUtf8();
        if (i > 0) {
            if (lineLength + 2 + address.size() > kMaxLine) {
                to += ",\r\n ";
                lineLength = 1;
            } else {
                to += ", ";
                lineLength += 2;
            }
        }
        to += address;
        lineLength += address.size();
    }
    lines << to;

    lines << "Subject: " + subject(message.subject, 9);
    const QDateTime date = message.date.isValid() ? message.date : now;
    lines << "Date: " + date.toLocalTime().toString(Qt::RFC2822Date).toLatin1();
    lines << "Message-ID: "
                 + (message.messageId.isEmpty() ? newMessageId(message.senderAddress) : message.messageId);
    return lines;
}

QByteArray newMessageId(const QString &senderAddress)
{
    return '<' + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
        + messageIdDomain(senderAddress) + '>';
}

} // namespace MailHeaders
