#include "service/wendraservice.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "platform/pathtrust.h"
#include "service/servicebackend.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceemail/serviceemail.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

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
        Settings::instance()->init();
        Database::instance()->init();
        // Every alarm that enters the list goes to the mail service.
        Alarm::instance()->setMailSink([](const QString &text) { ServiceEMail::instance()->sendAlarmEMail(text); });
        ServiceScheduleTask::instance()->start();
        ServiceShutdown::instance()->start();
        ServiceEMail::instance();
        ServiceBackend::instance()->start();
        return;
    }
    Settings::instance()->reload();
    ServiceScheduleTask::instance()->start();
    ServiceShutdown::instance()->onSettingsChanged();
    ServiceEMail::instance()->onSettingsChanged();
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
