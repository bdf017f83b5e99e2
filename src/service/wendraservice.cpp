#include "service/wendraservice.h"

#include "database/database.h"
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
    }
}

void WendraService::stop()
{
}
