#include "log/messagelog.h"

#include "settings/settings.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <cstring>
#include <mutex>

namespace {

// Constant-initialised with a trivial destructor: usable by messages raised
// during static destruction too.
std::mutex logLock;

// Set while this thread writes the file. A message raised meanwhile (by the file
// or stream code itself) must not come back into the write and wait on its own lock.
thread_local bool writing = false;

const char *levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "Debug: ";
    case QtWarningMsg: return "Warning: ";
    case QtCriticalMsg: return "Critical: ";
    case QtFatalMsg: return "Fatal: ";
    case QtInfoMsg: return "Information: ";
    }
    return "";
}

// A component's category name before its message, as Qt's own output shows
// it; messages of the default category have none.
QString categoryLabel(const QMessageLogContext &context)
{
    if (!context.category || !std::strcmp(context.category, "default"))
        return QString();
    return QLatin1String(context.category) + QLatin1String(": ");
}

} // namespace

void installMessageHandler()
{
    qInstallMessageHandler(logMessageHandler);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (writing)
        return;

    const QDateTime now = QDateTime::currentDateTime();
    const QLocale english(QLocale::English);
    const QString line = QStringLiteral("[%1] ").arg(english.toString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
                         + QLatin1String(levelText(type)) + categoryLabel(context) + msg;
    const QString path = Settings::instance()->dataPath() + QStringLiteral("/log/")
                         + english.toString(now.date(), QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");

    std::lock_guard<std::mutex> guard(logLock);
    writing = true;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QTextStream stream(&file);
        stream << line << "\r\n";
        stream.flush();
        file.close();
    }
    writing = false;
}
