#include "serviceshutdown/shutdowntask.h"

#include "platform/commandrunner.h"

#ifdef TOLVANE_SERVICE
#include "platform/commandfilecheck.h"

#include <QFileInfo>
#endif

#include <QDebug>

ShutDownTask::ShutDownTask(const QString &file)
    : file(file)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ShutDownTask::~ShutDownTask() = default;

void ShutDownTask::run()
{
    qInfo() << "Execute command file:" << file;
#ifdef TOLVANE_SERVICE
    // The service runs the file with its own privileges, so it runs only a
    // file that no other user can change. The check and the run both use the
    // resolved path, so a link cannot be turned elsewhere in between.
    const QString resolved = QFileInfo(file).canonicalFilePath();
    QString reason;
    if (!CommandFileCheck::isTrusted(resolved.isEmpty() ? file : resolved, &reason)) {
        qWarning() << "Command file" << file << "not run:" << qUtf8Printable(reason);
        return;
    }
    CommandRunner::instance()->run(resolved);
#else
    CommandRunner::instance()->run(file);
#endif
}
