#include "serviceshutdown/shutdowntask.h"

#include "platform/commandrunner.h"

#ifdef TOLVANE_SERVICE
#include "platform/commandfilecheck.h"

#include <unistd.h>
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
    // file that no other user can change or swap: opened once, judged on its
    // descriptor with every folder on its way, and run through that
    // descriptor.
    QString reason;
    const int descriptor = CommandFileCheck::openTrusted(file, &reason);
    if (descriptor < 0) {
        qWarning() << "Command file" << file << "not run:" << qUtf8Printable(reason);
        return;
    }
    CommandRunner::instance()->runDescriptor(descriptor, file);
    ::close(descriptor);
#else
    CommandRunner::instance()->run(file);
#endif
}
