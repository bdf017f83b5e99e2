#include "service/servicebackend.h"

#include "devcomm/devcomm.h"
#include "log/logcategories.h"
#include "platform/processlist.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceshutdown/serviceshutdown.h"
#include "startup/startup.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

#include <unistd.h>

namespace {
constexpr int WatchIntervalMs = 1000;
} // namespace

class ServiceBackendPrivate
{
public:
    // Whether the desktop program runs now; when the process table cannot be
    // read, the previous answer stands.
    bool lookForDesktop();
    void handOver();
    void takeBack();

    QTimer *timer = nullptr;
    ProcessList *processList = nullptr;
    bool desktopRunning = false;
    bool tableUnreadable = false;
    // Processes that only bear the desktop program's name were logged; set
    // until a look finds none.
    bool impostorsLogged = false;
};

bool ServiceBackendPrivate::lookForDesktop()
{
    ProcessList *list = processList ? processList : ProcessList::system();
    QVector<int> impostors;
    const ProcessList::Answer answer = list->isRunning(ServiceBackend::desktopProgram(), &impostors);
    if (impostors.isEmpty()) {
        impostorsLogged = false;
    } else if (!impostorsLogged) {
        impostorsLogged = true;
        QStringList ids;
        for (int id : qAsConst(impostors))
            ids << QString::number(id);
        qCWarning(lcServiceBackend).noquote()
            << "process" << ids.join(QStringLiteral(", "))
            << "is named like the desktop program but runs another program file or under another account;"
               " ignored (the UPS link stays here)";
    }
    switch (answer) {
    case ProcessList::Answer::Running:
        tableUnreadable = false;
        return true;
    case ProcessList::Answer::NotRunning:
        tableUnreadable = false;
        return false;
    case ProcessList::Answer::Unknown:
        break;
    }
    if (!tableUnreadable)
        qCWarning(lcServiceBackend) << "the process table cannot be read; the desktop program is taken as"
                                    << (desktopRunning ? "running" : "not running") << "until it can";
    tableUnreadable = true;
    return desktopRunning;
}

void ServiceBackendPrivate::handOver()
{
    qCInfo(lcServiceBackend, "the desktop program runs; the UPS link is left to it");
    DevComm::instance()->stop();
    // The UPS is the desktop program's business now: a countdown that a
    // mains failure started here ends here, and the desktop program goes on
    // with it from the hand-over state.
    ServiceShutdown::instance()->linkStopped();
}

void ServiceBackendPrivate::takeBack()
{
    qCInfo(lcServiceBackend, "the desktop program has ended; the UPS link is taken back");
    // The desktop program may have saved settings and tasks meanwhile.
    Startup::reloadCore(*ServiceScheduleTask::instance());
    // Where the desktop program left the link, as the stored alarms say: no
    // alarm stored or mailed again, a running countdown goes on.
    DevComm::instance()->start();
}

ServiceBackend::ServiceBackend()
    : d(new ServiceBackendPrivate)
{
    d->timer = new QTimer(this);
    connect(d->timer, &QTimer::timeout, this, &ServiceBackend::onTimerTimeout);
}

ServiceBackend::~ServiceBackend()
{
    delete d;
}

ServiceBackend *ServiceBackend::instance()
{
    static ServiceBackend *backend = new ServiceBackend;
    return backend;
}

ProcessList::Program ServiceBackend::desktopProgram()
{
    // Only the desktop program of this installation, run by this account or
    // root, may take the link: any other account can start a process of that
    // name, and would switch the protection off with it.
    const uint self = uint(::geteuid());
    QVector<uint> accounts{self};
    if (self != 0)
        accounts << 0;
    return {QStringLiteral("wendra"), QCoreApplication::applicationDirPath() + QStringLiteral("/wendra"), accounts};
}

void ServiceBackend::start()
{
    d->desktopRunning = d->lookForDesktop();
    if (d->desktopRunning) {
        qCInfo(lcServiceBackend, "the desktop program runs; the UPS link stays with it");
        // Nothing of the link may stay open, and commands queued from now on
        // are dropped when the link starts.
        DevComm::instance()->stop();
    } else {
        DevComm::instance()->start();
    }
    d->timer->start(WatchIntervalMs);
}

void ServiceBackend::stop()
{
    DevComm::instance()->stop();
    d->timer->stop();
}

bool ServiceBackend::isDesktopRunning() const
{
    return d->desktopRunning;
}

void ServiceBackend::setProcessList(ProcessList *list)
{
    d->processList = list;
}

void ServiceBackend::onTimerTimeout()
{
    const bool running = d->lookForDesktop();
    if (running == d->desktopRunning)
        return;
    d->desktopRunning = running;
    if (running)
        d->handOver();
    else
        d->takeBack();
}
