/*
 * Joins the service framework to the program. The first start() brings up the core objects and the
 * mail service, and later calls reload them. m_startedBefore keeps that one-time set-up from
 * running twice. Each start() starts ServiceBackend, and each stop() stops it.
 */
#include "service/wendraservice.h"

#include "service/servicebackend.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceemail/serviceemail.h"
#include "startup/startup.h"

WendraService::WendraService(int argc, char **argv, const QString &name)
    : ServiceBase(argc, argv, name)
{
}

void WendraService::start()
{
    if (!m_startedBefore) {
        m_startedBefore = true;
        Startup::startCore(&ServiceScheduleTask::instance);
        // The mail service is made now and reads its settings; whether its
        // daily-report check runs is decided here, once.
        ServiceEMail::instance();
    } else {
        // A start() after a stop() keeps the existing scheduler and reads the settings again,
        // rather than building the core a second time.
        Startup::reloadCore(*ServiceScheduleTask::instance());
    }
    ServiceBackend::instance()->start();
}

QString WendraService::startProblem()
{
    const Startup::DataRootRefusal refusal = Startup::dataRootRefusal();
    // An empty string means nothing stands in the way of starting.
    if (!refusal.isRefused())
        return QString();
    // The advice follows the refusal: a folder that another account owns, or one that other
    // accounts can write to.
    const QString fix = refusal.fault.foreignOwner
                            ? QStringLiteral("run the service under that account, or give the folder to root")
                            : QStringLiteral("run the service under the account that owns the data, or take the write "
                                             "right from the others (chmod go-w)");
    return QStringLiteral("The service %1 does not run as root over %2: %3; %4.")
        .arg(serviceName(), refusal.folder, refusal.cause(), fix);
}

void WendraService::stop()
{
    // Only the backend stops here; the scheduler and the mail service go on running.
    ServiceBackend::instance()->stop();
}
