/*
 * Turns a stored test start time into its sample-file path and parses that file's comma-separated
 * lines into three parallel lists of texts. readTestLog chains the two, taking the data root from
 * Settings.
 */
#include "models/selftestlogreader.h"

#include "log/logcategories.h"
#include "platform/cappedfile.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

QString SelfTestLogReader::logPath(const QString &dataRoot, const QString &dateTime)
{
    // An English locale keeps parsing and formatting independent of the user's locale; the stored
    // text in "yyyy-MM-dd hh:mm:ss" becomes a name of fourteen digits plus ".txt".
    const QLocale english(QLocale::English);
    const QDateTime start = english.toDateTime(dateTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!start.isValid())
        return QString();
    return dataRoot + QStringLiteral("/data/self_test/")
           + english.toString(start, QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
}

bool SelfTestLogReader::readLog(const QString &path, QVariantMap *curves)
{
    QByteArray content;
    if (!CappedFile::readOrWarn(path, MaxLogSize, &content, lcModels(), "Self-test log"))
        return false;

    QStringList time;
    QStringList load;
    QStringList battCap;
    const QList<QByteArray> lines = content.split('\n');
    for (const QByteArray &bytes : lines) {
        QString line = QString::fromUtf8(bytes);
        // Trailing carriage returns are dropped, so a file with CRLF ends gives the same third
        // field as one with LF ends.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','));
        // This also skips the empty piece that follows a final newline.
        if (fields.size() < 3)
            continue;
        time << fields.at(0);
        load << fields.at(1);
        battCap << fields.at(2);
    }

    curves->insert(QStringLiteral("time"), time);
    curves->insert(QStringLiteral("load"), load);
    curves->insert(QStringLiteral("battCap"), battCap);
    return true;
}

bool SelfTestLogReader::readTestLog(const QString &dateTime, QVariantMap *curves)
{
    const QString path = logPath(Settings::instance()->dataPath(), dateTime);
    if (path.isEmpty())
        return false;
    return readLog(path, curves);
}
