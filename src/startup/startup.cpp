#include "startup/startup.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "platform/programfilewatch.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceemail/serviceemail.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

namespace Startup {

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
