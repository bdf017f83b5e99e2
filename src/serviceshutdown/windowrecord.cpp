#include "serviceshutdown/windowrecord.h"

#include "log/logcategories.h"
#include "log/writehealth.h"

#include <QSaveFile>

#include <cerrno>

namespace {

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

namespace WindowRecord {

QString cut(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    QString kept = text.left(limit);
    if (kept.at(limit - 1).isHighSurrogate())
        kept.chop(1);
    return kept;
}

QMap<QString, QStringList> collect(const QVector<WindowInfo> &windows)
{
    QMap<QString, QStringList> record;
    for (const WindowInfo &window : windows) {
        const QString className = cut(window.className, ClassNameLimit);
        const QString title = cut(window.title, TitleLimit);
        if (!className.isEmpty() && !title.isEmpty())
            record[className].append(title);
    }
    return record;
}

QByteArray toJson(const QMap<QString, QStringList> &record)
{
    const QString indent(4, QLatin1Char(' '));
    QString json = QStringLiteral("{\n");
    for (auto member = record.constBegin(); member != record.constEnd(); ++member) {
        json += indent + quoted(member.key()) + QLatin1String(": [\n");
        const QStringList &titles = member.value();
        for (int i = 0; i < titles.size(); ++i)
            json += indent + indent + quoted(titles.at(i)) + (i + 1 < titles.size() ? ",\n" : "\n");
        json += indent + QLatin1Char(']') + (std::next(member) != record.constEnd() ? ",\n" : "\n");
    }
    json += QLatin1String("}\n");
    return json.toUtf8();
}

bool save(const QString &path)
{
    const QByteArray json = toJson(collect(WindowList::instance()->visibleWindows()));
    // Written beside the old record and renamed over it: a reader never sees
    // half a file, and a failed write leaves the old record as it was. The
    // explicit flush matters: QSaveFile's commit() does not see a failure
    // of the write that closing the file makes (a full disk), and would put
    // an empty file in place.
    static WriteHealth records(lcServiceShutdown, QStringLiteral("the record of the open windows"));
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
    QString error = file.errorString();
    if (written && !file.flush()) {
        written = false;
        error = qt_error_string(errno);
    }
    if (written && !file.commit()) {
        written = false;
        error = file.errorString();
    }
    return records.report(written, path + QStringLiteral(": ") + error);
}

} // namespace WindowRecord
