#include "serviceemail/mailaddress.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// Whether rule takes the whole of text: "$" also matches before a final line
// feed, so the match must reach the last character.
bool matchesWhole(const QRegularExpression &rule, const QString &text)
{
    const QRegularExpressionMatch match = rule.match(text);
    return match.hasMatch() && match.capturedLength() == text.size();
}

} // namespace

namespace MailAddress {

QString pattern()
{
    return QStringLiteral("^[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*@[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*\\.[a-zA-Z]{2,3}$");
}

bool isValid(const QString &address)
{
    static const QRegularExpression rule(pattern());
    return matchesWhole(rule, address);
}

bool isUsableSender(const QString &address)
{
    static const QRegularExpression rule(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    return matchesWhole(rule, address);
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
