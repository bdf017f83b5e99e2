#include "singleinstance/singleapplication.h"

#include "log/logcategories.h"
#include "platform/ownfolder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>

#include <memory>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// The peer answers every complete message with this byte.
const char kAck = '\x06';

// The account's home as the password database gives it, or empty.
QString accountHome()
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return QString();
    return QFile::decodeName(found->pw_dir);
}

// The folder of the guard's lock and socket: one that no other account can
// make first, swap or fill, so that no other account can keep the program
// from starting or pose as its running instance. In this order:
// - the account's runtime folder that the login manager makes, whatever the
//   environment says, so that every start of one login finds the same guard;
// - XDG_RUNTIME_DIR, when it names a folder of the account's own;
// - /tmp/tolvane-<uid>, made for the purpose;
// - when another account has taken that name, a folder below the account's
//   home, named after the machine (a home may be shared by several).
// Empty, with the reasons logged, when none is to be had.
QString guardFolder()
{
    const QString uid = QString::number(::geteuid());
    QString problem;
    const QString login = QStringLiteral("/run/user/") + uid;
    if (OwnFolder::isOwn(login, &problem))
        return login;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && OwnFolder::isOwn(runtime, &problem))
        return runtime;
    const QString temporary = QStringLiteral("/tmp/tolvane-") + uid;
    if (OwnFolder::make(temporary, &problem))
        return temporary;
    qCWarning(lcSingleInstance, "%s cannot hold the single-instance guard: %s", qPrintable(temporary),
              qPrintable(problem));
    const QString home = accountHome();
    const QString cache = home + QStringLiteral("/.cache");
    const QString own = cache + QStringLiteral("/tolvane-pro-2-") + QSysInfo::machineHostName();
    if (!home.isEmpty() && OwnFolder::make(cache, &problem) && OwnFolder::make(own, &problem))
        return own;
    qCWarning(lcSingleInstance, "%s cannot hold the single-instance guard: %s", qPrintable(own), qPrintable(problem));
    return QString();
}

} // namespace

class SingleApplicationPrivate
{
public:
    QString id;
    QString folder;
    OwnFolder::Lock lock;
    std::unique_ptr<QLocalServer> server;
    int state = -1;  // -1 undecided, 0 first instance, 1 another instance runs

    QString path(const QString &suffix) const
    {
        return folder + QStringLiteral("/tolvane-") + id + suffix;
    }
    QString serverName() const { return path(QStringLiteral(".sock")); }
};

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , d(new SingleApplicationPrivate)
{
    const QByteArray path = QCoreApplication::applicationFilePath().toUtf8();
    d->id = QString::number(::geteuid()) + QLatin1Char('-')
            + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16));
}

SingleApplication::~SingleApplication()
{
    if (d->server)
        d->server->close();
    delete d;
}

QString SingleApplication::id() const
{
    return d->id;
}

bool SingleApplication::isRunning()
{
    if (d->state >= 0)
        return d->state == 1;

    // Without a place of its own the program runs unguarded rather than not
    // at all.
    d->state = 0;
    d->folder = guardFolder();
    if (d->folder.isEmpty())
        return false;
    // Anything but a lock file of the account's own is removed, never followed.
    // Held for as long as the process lives: a lock left by an instance that
    // died is free again at once.
    QString problem;
    switch (d->lock.take(d->path(QStringLiteral(".lock")), &problem)) {
    case OwnFolder::Lock::Result::Taken:
        break;
    case OwnFolder::Lock::Result::Held:
        d->state = 1;
        return true;
    case OwnFolder::Lock::Result::Failed:
        qCWarning(lcSingleInstance, "%s cannot be made the single-instance lock: %s",
                  qPrintable(d->path(QStringLiteral(".lock"))), qPrintable(problem));
        return false;
    }

    d->server.reset(new QLocalServer);
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(d->serverName());  // left behind by an instance that died
    if (!d->server->listen(d->serverName()))
        qCWarning(lcSingleInstance, "cannot listen for messages: %s", qPrintable(d->server->errorString()));

    connect(d->server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = d->server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                QDataStream in(socket);
                in.startTransaction();
                QString message;
                in >> message;
                if (!in.commitTransaction())
                    return;  // wait for the rest
                socket->write(&kAck, 1);
                socket->flush();
                emit messageReceived(message);
            });
        }
    });
    return false;
}

bool SingleApplication::sendMessage(const QString &message, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (d->folder.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(d->serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;

    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << message;
    socket.write(block);
    if (!socket.waitForBytesWritten(qMax(0, timeoutMs - int(clock.elapsed()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAck;
}
