#pragma once

#include <QObject>
#include <QString>

class ProcessList;
class ServiceBackendPrivate;

// Hands the UPS link to the desktop program while it runs. Once a second it
// looks for a process named "wendra": when one appears, the service's link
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

    // The process name of the desktop program: "wendra", unless the
    // environment variable TOLVANE_DESKTOP_PROCESS_NAME names another.
    static QString desktopProcessName();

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
