#include "serviceemail/mailmessage.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

const int kMaxLine = 76;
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
    if (isPlainAscii(clean) && !clean.contains(QLatin1String("=?")))
        return clean.toLatin1();
    return encodedWords(clean, firstLineUsed);
}

QByteArray mailbox(const QString &name, const QString &address, int firstLineUsed)
{
    QByteArray phrase;
    if (name.isEmpty()) {
        // nothing before the address
    } else if (isPlainAscii(name) && isAtomText(name)) {
        phrase = name.toLatin1();
    } else if (isPlainAscii(name)) {
        QByteArray quoted = name.toLatin1();
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        phrase = '"' + quoted + '"';
    } else {
        phrase = encodedWords(name, firstLineUsed) + ' ';
    }
    return phrase + '<' + address.toUtf8() + '>';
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
    lines << "Date: " + now.toString(Qt::RFC2822Date).toLatin1();
    lines << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
                 + messageIdDomain(message.senderAddress) + '>';
    return lines;
}

} // namespace MailHeaders
