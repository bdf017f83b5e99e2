#include "singleinstance/singleapplication.h"

#include "log/logcategories.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <memory>
#include <unistd.h>

namespace {

// The peer answers every complete message with this byte.
const char kAck = '\x06';

QString runtimeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

} // namespace

class SingleApplicationPrivate
{
public:
    QString id;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    int state = -1;  // -1 undecided, 0 first instance, 1 another instance runs

    // A full path, so that the socket lies beside the lock file in the user's
    // own runtime folder and not under a shared, guessable name in /tmp.
    QString serverName() const { return runtimeDir() + QStringLiteral("/tolvane-") + id + QStringLiteral(".sock"); }
};

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , d(new SingleApplicationPrivate)
{
    const QByteArray path = QCoreApplication::applicationFilePath().toUtf8();
    d->id = QString::number(::getuid()) + QLatin1Char('-')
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

    d->lock.reset(new QLockFile(runtimeDir() + QStringLiteral("/tolvane-") + d->id + QStringLiteral(".lock")));
    d->lock->setStaleLockTime(0);  // only a dead owner makes the lock stale
    if (!d->lock->tryLock(0)) {
        d->state = 1;
        return true;
    }

    d->state = 0;
    d->server.reset(new QLocalServer);
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(d->serverName());  // left behind by a crashed instance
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
