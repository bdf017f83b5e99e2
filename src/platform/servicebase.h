#pragma once

#include <QString>
#include <QStringList>

class ServiceBasePrivate;

// The service framework of the service program: it reads the service switches,
// runs the service in the foreground (the way systemd starts it), installs and
// removes its systemd unit, and passes stop and command requests from a
// second invocation to the running service over a local socket that only the
// service's own user can open. The socket and the lock that keeps a second
// service of the same account from starting lie in one fixed folder per
// account, whatever the environment of the invocation: /run/<unit name>, which
// the unit makes for its account. A command code sent to the service is
// acknowledged and does nothing. start() and stop() run on the main thread;
// SIGTERM and SIGINT are stop requests.
class ServiceBase
{
public:
    ServiceBase(int argc, char **argv, const QString &name);
    virtual ~ServiceBase();

    QString serviceName() const;
    void setServiceDescription(const QString &description);
    QString serviceDescription() const;

    // Handles the command line and returns the process exit code.
    int exec();

    // The unit file name: the service name in lower case, blanks as dashes.
    QString unitFileName() const;
    // Folder of the unit file: TOLVANE_SYSTEMD_UNIT_DIR, else /etc/systemd/system.
    static QString unitDirectory();
    // The unit text for the program at programPath (an absolute path that
    // systemd can run), run as account when given.
    QString unitText(const QString &programPath, const QString &account) const;

protected:
    virtual void start() = 0;
    virtual void stop() = 0;
    // Why the service may not run at all, asked before it takes its lock;
    // an empty text when it may. The service ends with that text.
    virtual QString startProblem();

private:
    ServiceBasePrivate *d;
};
