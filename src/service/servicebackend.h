#pragma once

#include "platform/processlist.h"

#include <QObject>
#include <QString>

class ServiceBackendPrivate;

// Hands the UPS link to the desktop program while it runs. Once a second it
// looks for the desktop program of this installation (the file "wendra"
// beside the service, run by the service's account or root; processes that
// only bear its name are ignored): when it appears, the service's link
// stops (the port or USB device is free for the desktop program) and nothing
// else does; when it has ended, the settings file is read again, the
// scheduler re-reads its tasks, the shutdown and mail services take in their
// settings and the link starts again. The scheduler, shutdown and mail
// services run on all the while.
class ServiceBackend : public QObject
{
    Q_OBJECT
public:
    static ServiceBackend *instance();
    ~ServiceBackend() override;

    // The desktop program as the watch recognises it.
    static ProcessList::Program desktopProgram();

    // Looks for the desktop program, starts the link unless it runs (and
    // keeps the link stopped when it does), and starts the one-second watch.
    void start();
    // Stops the link and the watch.
    void stop();

    // The desktop program's state as the last look found it.
    bool isDesktopRunning() const;

    // Where the watch looks; not taken over. nullptr restores /proc.
    void setProcessList(ProcessList *list);

public slots:
    void onTimerTimeout();

private:
    ServiceBackend();
    Q_DISABLE_COPY(ServiceBackend)
    ServiceBackendPrivate *d;
};
