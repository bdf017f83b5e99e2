#include "service/servicebackend.h"

#include "devcomm/devcomm.h"
#include "handover/linkrequest.h"
#include "log/logcategories.h"
#include "platform/bootclock.h"
#include "platform/processendwatch.h"
#include "platform/processlist.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"
#include "startup/startup.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

#include <unistd.h>

namespace {
constexpr int WatchIntervalMs = 1000;
// While the desktop program starts and has not asked for the link yet, the
// watch looks this often.
constexpr int ArrivalIntervalMs = 250;
} // namespace

class ServiceBackendPrivate
{
public:
    // Whether the desktop program runs now; when the process table cannot be
    // read, the previous answer stands.
    bool lookForDesktop();
    // The desktop program has asked for the link since it started, or it has
    // run for as long as one that asks takes at most.
    bool desktopAsks(LinkRequest *request) const;
    void handOver(const LinkRequest &request);
    void takeBack();
    void setInterval(int ms);

    QTimer *timer = nullptr;
    ProcessList *processList = nullptr;
    // The end of the desktop program that holds the link, as it happens.
    ProcessEndWatch *desktopEnd = nullptr;
    bool desktopRunning = false;
    // The link is the desktop program's (let go of, or never taken).
    bool linkLeft = false;
    // Boot clock: the last look that found no desktop program (a request
    // older than it is one of a program that has ended), and the first that
    // found the one that runs now.
    qint64 lastAbsentMs = 0;
    qint64 seenMs = 0;
    int waitForAskMs = ServiceBackend::DefaultWaitForAskMs;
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

bool ServiceBackendPrivate::desktopAsks(LinkRequest *request) const
{
    if (LinkRequest::read(Settings::instance()->dataPath(), request) && request->askedMs > lastAbsentMs)
        return true;
    *request = LinkRequest();
    return BootClock::instance()->msSinceBoot() - seenMs >= waitForAskMs;
}

void ServiceBackendPrivate::handOver(const LinkRequest &request)
{
    qCInfo(lcServiceBackend, "the desktop program %s; the UPS link is left to it",
           request.pid > 0 ? "asks for the UPS link" : "runs and has not asked for the UPS link");
    linkLeft = true;
    DevComm::instance()->stop();
    // Its end is seen as it happens, not at the next look.
    desktopEnd->watch(request.pid);
    // The UPS is the desktop program's business now: a countdown that a
    // mains failure started here ends here, and the desktop program goes on
    // with it from the hand-over state.
    ServiceShutdown::instance()->linkStopped();
    setInterval(WatchIntervalMs);
}

void ServiceBackendPrivate::takeBack()
{
    qCInfo(lcServiceBackend, "the desktop program has ended; the UPS link is taken back");
    linkLeft = false;
    desktopEnd->stop();
    // The desktop program may have saved settings and tasks meanwhile.
    Startup::reloadCore(*ServiceScheduleTask::instance());
    // Where the desktop program left the link, as the stored alarms say: no
    // alarm stored or mailed again, a running countdown goes on.
    DevComm::instance()->start();
}

void ServiceBackendPrivate::setInterval(int ms)
{
    if (timer->interval() != ms || !timer->isActive())
        timer->start(ms);
}

ServiceBackend::ServiceBackend()
    : d(new ServiceBackendPrivate)
{
    d->timer = new QTimer(this);
    connect(d->timer, &QTimer::timeout, this, &ServiceBackend::onTimerTimeout);
    d->desktopEnd = new ProcessEndWatch(this);
    connect(d->desktopEnd, &ProcessEndWatch::ended, this, &ServiceBackend::onTimerTimeout);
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
    d->linkLeft = d->desktopRunning;
    if (d->desktopRunning) {
        qCInfo(lcServiceBackend, "the desktop program runs; the UPS link stays with it");
        // Nothing of the link may stay open, and commands queued from now on
        // are dropped when the link starts.
        DevComm::instance()->stop();
        LinkRequest request;
        if (LinkRequest::read(Settings::instance()->dataPath(), &request))
            d->desktopEnd->watch(request.pid);
    } else {
        d->lastAbsentMs = BootClock::instance()->msSinceBoot();
        DevComm::instance()->start();
    }
    d->timer->start(WatchIntervalMs);
}

void ServiceBackend::stop()
{
    DevComm::instance()->stop();
    d->timer->stop();
    d->desktopEnd->stop();
}

bool ServiceBackend::isDesktopRunning() const
{
    return d->desktopRunning;
}

void ServiceBackend::setProcessList(ProcessList *list)
{
    d->processList = list;
}

void ServiceBackend::setWaitForAsk(int ms)
{
    d->waitForAskMs = ms;
}

void ServiceBackend::onTimerTimeout()
{
    const bool running = d->lookForDesktop();
    const qint64 now = BootClock::instance()->msSinceBoot();
    if (!running) {
        d->lastAbsentMs = now;
        d->desktopRunning = false;
        if (d->linkLeft)
            d->takeBack();
        d->setInterval(WatchIntervalMs);
        return;
    }
    if (!d->desktopRunning) {
        d->desktopRunning = true;
        d->seenMs = now;
        qCInfo(lcServiceBackend, "the desktop program has started; the UPS link is left to it when it asks");
    }
    if (d->linkLeft) {
        // A desktop program that followed the watched one between two looks
        // is watched from its request on.
        LinkRequest request;
        if (!d->desktopEnd->isWatching() && LinkRequest::read(Settings::instance()->dataPath(), &request)
            && request.askedMs > d->lastAbsentMs)
            d->desktopEnd->watch(request.pid);
        return;
    }
    // The UPS stays watched here until the desktop program can watch it.
    LinkRequest request;
    if (d->desktopAsks(&request))
        d->handOver(request);
    else
        d->setInterval(ArrivalIntervalMs);
}
