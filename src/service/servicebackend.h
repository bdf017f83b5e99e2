#pragma once

#include "platform/processlist.h"

#include <QObject>
#include <QString>

class ServiceBackendPrivate;

// Hands the UPS link to the desktop program while it runs. Once a second it
// looks for the desktop program of this installation (the file "wendra"
// beside the service, run by the service's account or root; processes that
// only bear its name are ignored). When it has appeared, the service watches
// the UPS on until the desktop program asks for the link (LinkRequest: its
// start is done and it tries to open the device every 100 ms), looking every
// 250 ms meanwhile, or until it has run for waitForAsk without asking; then
// the service's link stops at once (the port or USB device is free for the
// desktop program) and nothing else does. When the desktop program has ended
// (seen as it happens for one that asked), the settings file is read again,
// the scheduler re-reads its tasks, the shutdown and mail services take in
// their settings and the link starts again. The scheduler, shutdown and mail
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

    // How long a desktop program that has not asked for the link is waited
    // for (one that asks does so when its window is loaded).
    static constexpr int DefaultWaitForAskMs = 10000;
    void setWaitForAsk(int ms);

public slots:
    void onTimerTimeout();

private:
    ServiceBackend();
    Q_DISABLE_COPY(ServiceBackend)
    ServiceBackendPrivate *d;
};
