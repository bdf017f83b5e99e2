#pragma once

// The desktop build's mail service as the queue tests start it. Header only.

#include "common/dataroot.h"
#include "models/listmodelemailuser.h"
#include "serviceemail/serviceemail.h"

#include <QStringList>

namespace TestSupport {

// The data root open, mail on, a plain sender, neither encryption nor a
// login, and these recipients.
inline void prepareMailService(const QStringList &recipients)
{
    openDataRoot();
    ServiceEMail *service = ServiceEMail::instance();
    service->setEnable(true);
    service->setSenderName(QStringLiteral("Tolvane UPS"));
    service->setSenderAddress(QStringLiteral("ups@example.org"));
    service->setEncrypt(0);
    service->setAuthEnable(false);
    ListModelEMailUser *model = service->userModel();
    model->removeAll();
    for (const QString &recipient : recipients)
        model->addUser(recipient);
}

// Mails go to the server on this port of 127.0.0.1.
inline void useMailServer(quint16 port)
{
    ServiceEMail::instance()->setServerAddress(QStringLiteral("127.0.0.1"));
    ServiceEMail::instance()->setServerPort(port);
}

} // namespace TestSupport
