#include "log/messagelog.h"

#include "settings/settings.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Constant-initialised with a trivial destructor: usable by messages raised
// during static destruction too.
std::mutex logLock;

// Set while this thread writes the file. A message raised meanwhile (by the file
// or stream code itself) must not come back into the write and wait on its own lock.
thread_local bool writing = false;

// Messages dropped since the daily log last took one (under logLock). Its own
// trouble cannot go into the log: the first drop of a stretch and the first
// line written after it are told on standard error.
int dropped = 0;

void tellStandardError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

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
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (written) {
        QTextStream stream(&file);
        stream << line << "\r\n";
        stream.flush();
        // The file's own buffer as well: a full disk shows only here.
        written = stream.status() == QTextStream::Ok && file.flush();
    }
    if (!written && dropped++ == 0)
        tellStandardError(QStringLiteral("The daily log %1 cannot be written: %2; messages are dropped until it can")
                              .arg(path, file.errorString()));
    if (written && dropped > 0) {
        tellStandardError(QStringLiteral("The daily log %1 is written again; %2 message(s) were dropped")
                              .arg(path)
                              .arg(dropped));
        dropped = 0;
    }
    file.close();
    writing = false;
}
