/*
 * Checks mail addresses against one regular-expression rule built from macro fragments, and
 * explains refusals. isValid and isMailable match the whole text. problem calls isValid first;
 * only for a refused address does it walk through ordered checks (empty, length, characters, "@"
 * count, name part, domain), and the first failing check gives the reason. isUsableSender applies
 * a looser domain rule, and loggable turns outside text into something a log line can show.
 */
#include "serviceemail/mailaddress.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

namespace {

// Equals the 254 in the pattern's lookahead; problem reports the length only after isValid has
// already refused the text.
const int kMaxLength = 254;

// The characters of a name part besides the dots between its runs.
#define NAME_RUN "[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+"
// One or more runs joined by single dots, so "a.b" passes while ".a", "a." and "a..b" do not.
#define NAME_PART NAME_RUN "(\\." NAME_RUN ")*"
// A host label: runs of letters and digits joined by hyphens.
#define LABEL "[A-Za-z0-9]+(-+[A-Za-z0-9]+)*"

// Whether rule takes the whole of text: "$" also matches before a final line
// feed, so the match must reach the last character.
bool matchesWhole(const QRegularExpression &rule, const QString &text)
{
    const QRegularExpressionMatch match = rule.match(text);
    return match.hasMatch() && match.capturedLength() == text.size();
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString quotedCharacter(QChar c)
{
    return QStringLiteral("the character '%1'").arg(c);
}

// Why text breaks the rule on its characters alone, or an empty text.
QString characterProblem(const QString &text)
{
    // The tests run per character in this order, so a line feed counts as a control character
    // before the blank test sees it, and U+00A0 is reported as a blank because isSpace is asked
    // before the ASCII bound.
    static const QString specials = QStringLiteral("<>()[],;:\"\\");
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("it holds a control character");
        if (c.isSpace())
            return QStringLiteral("it holds a blank");
        if (c.unicode() > 0x7e)
            return QStringLiteral("it holds a character beyond ASCII");
        if (specials.contains(c))
            return QStringLiteral("it holds ") + quotedCharacter(c);
    }
    return QString();
}

// Why the domain breaks the rule, or an empty text.
QString domainProblem(const QString &domain)
{
    // split keeps empty parts: "b..cd" gives three labels with one empty, and "localhost" gives
    // one label.
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return QStringLiteral("its domain has a single label");
    for (const QString &label : labels) {
        if (label.isEmpty())
            return QStringLiteral("its domain has an empty label");
        for (const QChar c : label) {
            if (!isAsciiLetterOrDigit(c) && c != QLatin1Char('-'))
                return QStringLiteral("its domain holds ") + quotedCharacter(c);
        }
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return QStringLiteral("a label of its domain begins or ends with a hyphen");
    }
    // Reached when every label is well formed but isValid still refused the address, as for
    // "example.c1", whose last label is not two or more letters.
    return QStringLiteral("its domain does not end in a top-level name of two or more letters");
}

} // namespace

namespace MailAddress {

QString pattern()
{
    return QStringLiteral("^(?=.{1,254}$)" NAME_PART "@(" LABEL "\\.)+([A-Za-z]{2,}|[Xx][Nn]--" LABEL ")$");
}

bool isValid(const QString &address)
{
    static const QRegularExpression rule(pattern());
    return matchesWhole(rule, address);
}

QString problem(const QString &address)
{
    // A valid address returns at once; the checks below only choose a reason for a refusal and are
    // not a second rule.
    if (isValid(address))
        return QString();
    if (address.isEmpty())
        return QStringLiteral("it is empty");
    if (address.size() > kMaxLength)
        return QStringLiteral("it is longer than %1 characters").arg(kMaxLength);
    const QString characters = characterProblem(address);
    if (!characters.isEmpty())
        return characters;
    // With exactly one "@", the address splits there into name part and domain.
    const int at = address.indexOf(QLatin1Char('@'));
    if (at < 0)
        return QStringLiteral("it has no \"@\"");
    if (address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return QStringLiteral("it has more than one \"@\"");
    static const QRegularExpression name(QStringLiteral("^" NAME_PART "$"));
    if (!matchesWhole(name, address.left(at)))
        return QStringLiteral("its name part is empty, or has a dot at an end or two dots in a row");
    return domainProblem(address.mid(at + 1));
}

bool isMailable(const QString &address)
{
    // Here runs may be joined by "_" or "|" (inside brackets "|" is a literal character), and the
    // last part is two or three letters.
    static const QRegularExpression earlier(
        QStringLiteral("^[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*@[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*\\.[a-zA-Z]{2,3}$"));
    return isValid(address) || matchesWhole(earlier, address);
}

bool isUsableSender(const QString &address)
{
    // Unlike pattern, this has no length bound and no shape for the last label, so "ops@mailhost"
    // is taken.
    static const QRegularExpression rule(QStringLiteral("^" NAME_PART "@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    return matchesWhole(rule, address);
}

QByteArray loggable(const QString &text)
{
    QString shown;
    const QVector<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        // The limit counts UTF-16 units of the output and is checked before each code point is
        // added.
        if (shown.size() >= 200)
            break;
        const QString c = QString::fromUcs4(&codePoint, 1);
        const QChar::Category category = QChar::category(codePoint);
        // Besides controls, line and paragraph separators, format characters, lone surrogates and
        // unassigned code points become "?", so none of them can split or disguise a log line.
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
