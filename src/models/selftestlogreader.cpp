#include "models/selftestlogreader.h"

#include "settings/settings.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>

QString SelfTestLogReader::logPath(const QString &dataRoot, const QString &dateTime)
{
    const QLocale english(QLocale::English);
    const QDateTime start = english.toDateTime(dateTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!start.isValid())
        return QString();
    return dataRoot + QStringLiteral("/data/self_test/")
           + english.toString(start, QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
}

bool SelfTestLogReader::readLog(const QString &path, QVariantMap *curves)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;

    QStringList time;
    QStringList load;
    QStringList battCap;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3)
            continue;
        time << fields.at(0);
        load << fields.at(1);
        battCap << fields.at(2);
    }
    file.close();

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
