#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// A small service framework: parses the service switches, runs the service in
// the foreground (as systemd runs it) and calls start() and stop() on the
// main thread. SIGTERM and SIGINT are stop requests.
class ServiceBase
{
public:
    ServiceBase(int argc, char **argv, const QString &name);
    virtual ~ServiceBase();

    QString serviceName() const;
    void setServiceDescription(const QString &description);
    QString serviceDescription() const;

    int exec();

protected:
    virtual void start() = 0;
    virtual void stop() = 0;

private:
    int runService();
    void printUsage() const;

    int m_argc;
    char **m_argv;
    QStringList m_args;
    QString m_name;
    QString m_description;
};
