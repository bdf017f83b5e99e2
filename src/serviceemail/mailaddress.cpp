#include "serviceemail/mailaddress.h"

#include <QRegularExpression>
#include <QVector>

namespace MailAddress {

QString pattern()
{
    return QStringLiteral("^[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*@[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*\\.[a-zA-Z]{2,3}$");
}

bool isValid(const QString &address)
{
    static const QRegularExpression rule(pattern());
    // "$" also matches before a final line feed: the match must take the whole text.
    const QRegularExpressionMatch match = rule.match(address);
    return match.hasMatch() && match.capturedLength() == address.size();
}

bool isUsableSender(const QString &address)
{
    static const QRegularExpression rule(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    const QRegularExpressionMatch match = rule.match(address);
    return match.hasMatch() && match.capturedLength() == address.size();
}

QByteArray loggable(const QString &text)
{
    QString shown;
    const QVector<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        if (shown.size() >= 200)
            break;
        const QString c = QString::fromUcs4(&codePoint, 1);
        const QChar::Category category = QChar::category(codePoint);
        const bool control = category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph || category == QChar::Other_Format
            || category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned;
        shown += control ? QStringLiteral("?") : c;
    }
    return shown.toUtf8();
}

QByteArray loggable(const QByteArray &utf8)
{
    return loggable(QString::fromUtf8(utf8));
}

} // namespace MailAddress
