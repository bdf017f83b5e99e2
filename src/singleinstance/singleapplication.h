#pragma once

#include <QApplication>
#include <QString>

class SingleApplicationPrivate;

// A QApplication that knows whether another instance of the same program runs
// for the same user, and passes a message to that instance. The guard is a
// lock file per user and program path, held (flock) while the instance lives;
// messages go over a local socket beside it. Both lie in a folder that only
// the user can make and fill (the login's runtime folder where there is one),
// so that no other account can keep the program from starting or pose as its
// running instance.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    // The guard's key: user id and program path. Instances of one program
    // started by the same user share it.
    QString id() const;

    // True when another instance holds the guard. The first call decides;
    // the instance that takes the guard starts listening for messages.
    bool isRunning();

    // Sends message to the running instance and waits up to timeoutMs for it
    // to confirm delivery.
    bool sendMessage(const QString &message, int timeoutMs = 5000);

signals:
    void messageReceived(const QString &message);

private:
    SingleApplicationPrivate *d;
};
