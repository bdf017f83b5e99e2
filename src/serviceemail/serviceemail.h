#pragma once

#include <QObject>
#include <QString>

class ServiceEMailPrivate;

// Sends every mail of the program over SMTP.
class ServiceEMail : public QObject
{
    Q_OBJECT
public:
    static ServiceEMail *instance();
    ~ServiceEMail() override;

    void sendAlarmEMail(const QString &text);

private:
    ServiceEMail();
    ServiceEMailPrivate *d;
};
