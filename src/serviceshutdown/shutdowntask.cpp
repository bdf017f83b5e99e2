#include "serviceshutdown/shutdowntask.h"

#include "log/logcategories.h"
#include "platform/commandfilecheck.h"
#include "platform/commandrunner.h"

#include <QDebug>

#include <unistd.h>

namespace {

// The service runs the file with its own privileges, so it runs only a file
// that no other user can change or swap: opened once and judged on its
// descriptor with every folder on its way. No other user can then make the
// path lead elsewhere, so the file runs by the path it was given and sees that
// path as its own. The desktop program runs the file as its user, who chose it.
#ifdef TOLVANE_SERVICE
constexpr bool RunsOnlyTrustedFiles = true;
#else
constexpr bool RunsOnlyTrustedFiles = false;
#endif

} // namespace

ShutDownTask::ShutDownTask(const QString &file)
    : file(file)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ShutDownTask::~ShutDownTask() = default;

void ShutDownTask::run()
{
    qCInfo(lcServiceShutdown) << "Execute command file:" << file;
    if (!RunsOnlyTrustedFiles) {
        CommandRunner::instance()->run(file);
        return;
    }
    QString reason;
    const int descriptor = CommandFileCheck::openTrusted(file, &reason);
    if (descriptor < 0) {
        qCWarning(lcServiceShutdown) << "Command file" << file << "not run:" << qUtf8Printable(reason);
        return;
    }
    CommandRunner::instance()->runChecked(descriptor, file);
    ::close(descriptor);
}
