#include "service/wendraservice.h"

#include "platform/pathtrust.h"
#include "service/servicebackend.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"
#include "startup/startup.h"

#include <QFileInfo>

#include <unistd.h>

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
        Startup::reloadCore(*ServiceScheduleTask::instance());
    }
    ServiceBackend::instance()->start();
}

QString WendraService::startProblem()
{
    if (::geteuid() != 0)
        return QString();
    const QString root = Settings::instance()->dataPath();
    QStringList folders{root};
    for (const QString &folder : Settings::dataFolders())
        folders << root + folder;
    // The data root first: whoever may change it may change all below it.
    for (const QString &folder : qAsConst(folders)) {
        if (!QFileInfo::exists(folder))
            continue;
        const PathTrust::Fault fault = PathTrust::changeableByOthers(folder);
        if (!fault.isFault())
            continue;
        const QString fix = fault.foreignOwner
                                ? QStringLiteral("run the service under that account, or give the folder to root")
                                : QStringLiteral("run the service under the account that owns the data, or take the "
                                                 "write right from the others (chmod go-w)");
        const QString where = fault.path == folder ? QString() : fault.path + QStringLiteral(": ");
        return QStringLiteral("The service %1 does not run as root over %2: %3%4; %5.")
            .arg(serviceName(), folder, where, fault.reason, fix);
    }
    return QString();
}

void WendraService::stop()
{
    ServiceBackend::instance()->stop();
}
