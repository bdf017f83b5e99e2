#include "serviceemail/serviceemail.h"

class ServiceEMailPrivate
{
};

ServiceEMail::ServiceEMail()
    : d(new ServiceEMailPrivate)
{
}

ServiceEMail::~ServiceEMail()
{
    delete d;
}

ServiceEMail *ServiceEMail::instance()
{
    static ServiceEMail *service = new ServiceEMail;
    return service;
}

void ServiceEMail::sendAlarmEMail(const QString &text)
{
    Q_UNUSED(text)
}
