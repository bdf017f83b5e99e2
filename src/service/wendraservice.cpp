#include "service/wendraservice.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "service/servicebackend.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceemail/serviceemail.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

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

void WendraService::stop()
{
    ServiceBackend::instance()->stop();
}
