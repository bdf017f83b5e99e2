#include "startup/startup.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "platform/programfilewatch.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceemail/serviceemail.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace Startup {

QString DataRootRefusal::cause() const
{
    return fault.path == folder ? fault.reason : fault.path + QStringLiteral(": ") + fault.reason;
}

DataRootRefusal dataRootRefusal()
{
    if (::geteuid() != 0)
        return {};
    const QString root = Settings::instance()->dataPath();
    QStringList folders{root};
    for (const QString &folder : Settings::dataFolders())
        folders << root + folder;
    // The data root first: whoever may change it may change all below it.
    for (const QString &folder : qAsConst(folders)) {
        // A folder not made yet (the per-user data root on a first start) is
        // made in the one above it.
        QString judged = QFileInfo(folder).absoluteFilePath();
        for (QString above; !QFileInfo::exists(judged) && (above = QFileInfo(judged).path()) != judged;)
            judged = above;
        const PathTrust::Fault fault = PathTrust::changeableByOthers(judged);
        if (fault.isFault())
            return {folder, fault};
    }
    return {};
}

void startCore(const std::function<ServiceScheduleTask *()> &makeScheduler)
{
    Settings::instance()->init();
    Database::instance()->init();
    // Every alarm that enters the list goes to the mail service.
    Alarm::instance()->setMailSink([](const QString &text) { ServiceEMail::instance()->sendAlarmEMail(text); });
    ServiceScheduleTask *scheduler = makeScheduler();
    scheduler->start();
    ServiceShutdown::instance()->start();
    // An update installed while the program runs is told in the log.
    ProgramFileWatch::watchThisProgram();
}

void reloadCore(ServiceScheduleTask &scheduler)
{
    Settings::instance()->reload();
    scheduler.start();
    ServiceShutdown::instance()->onSettingsChanged();
    ServiceEMail::instance()->onSettingsChanged();
}

} // namespace Startup
