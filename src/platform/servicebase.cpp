#include "platform/servicebase.h"

#include "log/logcategories.h"
#include "platform/ownfolder.h"
#include "platform/pathtrust.h"
#include "platform/replacefile.h"
#include "platform/stopsignals.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program that runs, as the kernel has it: argv[0] may be a bare name
// found through PATH or a path relative to another folder.
QByteArray runningProgram()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    path.truncate(length > 0 ? int(length) : 0);
    return path;
}

bool isControlCharacter(char c)
{
    return (c >= 0 && c < ' ') || c == '\x7f';
}

// Why the program at path cannot be named in a systemd unit, or an empty text.
// ExecStart= takes no quote or backslash in the program's name, and
// WorkingDirectory= is written as it stands up to the end of its line.
QString unitPathProblem(const QByteArray &path)
{
    if (path.isEmpty())
        return QStringLiteral("the program's own path cannot be read");
    if (std::any_of(path.cbegin(), path.cend(), isControlCharacter))
        return QStringLiteral("the path holds a control character");
    if (path.contains('"') || path.contains('\'') || path.contains('\\'))
        return QStringLiteral("systemd runs no program whose path holds a quote or a backslash");
    if (QString::fromUtf8(path).toUtf8() != path)
        return QStringLiteral("the path is not UTF-8 text");
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    if (!folder.isEmpty() && QChar::isSpace(uchar(folder.back())))
        return QStringLiteral("the program's folder ends in a blank");
    return QString();
}

// The path as a terminal may show it: control characters as escapes.
QString visiblePath(const QByteArray &path)
{
    QByteArray text;
    for (const char c : path) {
        if (isControlCharacter(c))
            text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        else
            text += c;
    }
    return QString::fromUtf8(text);
}

// A setting's value with systemd's specifier character doubled.
QString specifiersEscaped(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
}

// A request on the control socket is a QDataStream text, as sendRequest()
// writes it: its length in bytes (32 bits, big-endian; all ones for a null
// text), then that many bytes of UTF-16. Requests are a few words long.
constexpr quint32 MaxRequestBytes = 1024;
constexpr quint32 NullText = 0xffffffff;

enum class Framing { Incomplete, Complete, Malformed };

// Takes the next whole request from the socket into *request.
Framing takeRequest(QLocalSocket *socket, QString *request)
{
    const QByteArray head = socket->peek(sizeof(quint32));
    if (head.size() < int(sizeof(quint32)))
        return Framing::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    if (length != NullText && (length % 2 != 0 || length > MaxRequestBytes))
        return Framing::Malformed;
    if (length != NullText && socket->bytesAvailable() < qint64(sizeof(quint32)) + length)
        return Framing::Incomplete;
    QDataStream in(socket);
    in >> *request;
    return in.status() == QDataStream::Ok ? Framing::Complete : Framing::Malformed;
}

void print(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    std::fputs(qPrintable(text), stderr);
    std::fflush(stderr);
}

} // namespace

class ServiceBasePrivate
{
public:
    int argc = 0;
    char **argv = nullptr;
    QStringList args;
    QString name;
    QString description;

    QString baseName() const
    {
        QString base = name.toLower();
        base.replace(QLatin1Char(' '), QLatin1Char('-'));
        return base;
    }
    // The folder of the lock file and the control socket: one fixed place
    // for each account, whatever the caller's environment holds, so that every
    // invocation of one account finds the running service, and one that no
    // other account can make first. That is /run/<name>: root's, or the
    // account's when the service's unit made it for the account
    // (RuntimeDirectory=; it outlives the account's logins and logouts). An
    // account that has no such folder keeps them in its own /run/user/<uid>,
    // which lasts while it is logged in. TOLVANE_SERVICE_RUNTIME_DIR names
    // another folder (tests run several services side by side with it).
    QString runtimeFolder() const
    {
        const QByteArray chosen = qgetenv("TOLVANE_SERVICE_RUNTIME_DIR");
        if (!chosen.isEmpty())
            return QFile::decodeName(chosen);
        const QString shared = sharedRuntimeFolder();
        if (::geteuid() == 0 || isOwnFolder(shared))
            return shared;
        const QString session = QStringLiteral("/run/user/%1").arg(::geteuid());
        return isOwnFolder(session) ? session + QLatin1Char('/') + baseName() : shared;
    }
    QString sharedRuntimeFolder() const { return QStringLiteral("/run/") + baseName(); }
    static bool isOwnFolder(const QString &folder)
    {
        QString problem;
        return OwnFolder::isOwn(folder, &problem);
    }
    // Whether the folder is this account's own and private (made when create
    // is set and it is missing; group and other rights are taken away from an
    // own folder); otherwise false with the reason.
    bool ownRuntimeFolder(bool create, QString *problem) const
    {
        return create ? OwnFolder::make(runtimeFolder(), problem) : OwnFolder::isOwn(runtimeFolder(), problem);
    }
    QString socketPath() const { return runtimeFolder() + QLatin1Char('/') + baseName() + QStringLiteral(".sock"); }
    QString lockPath() const { return runtimeFolder() + QLatin1Char('/') + baseName() + QStringLiteral(".lock"); }
    bool isRunning() const
    {
        QString problem;
        if (!ownRuntimeFolder(false, &problem))
            return false;
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        return probe.waitForConnected(1000);
    }
    bool sendRequest(const QString &request) const;
};

bool ServiceBasePrivate::sendRequest(const QString &request) const
{
    QString problem;
    if (!ownRuntimeFolder(false, &problem))
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(5000))
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << request;
    socket.write(block);
    if (!socket.waitForBytesWritten(5000))
        return false;
    // The service answers once it has handled the request.
    return socket.waitForReadyRead(30000) && socket.read(1) == "1";
}

ServiceBase::ServiceBase(int argc, char **argv, const QString &name)
    : d(new ServiceBasePrivate)
{
    d->argc = argc;
    d->argv = argv;
    d->name = name;
    for (int i = 1; i < argc; ++i)
        d->args << QString::fromLocal8Bit(argv[i]);
}

ServiceBase::~ServiceBase()
{
    delete d;
}

QString ServiceBase::serviceName() const { return d->name; }
void ServiceBase::setServiceDescription(const QString &description) { d->description = description; }
QString ServiceBase::serviceDescription() const { return d->description; }
QString ServiceBase::startProblem() { return QString(); }

QString ServiceBase::unitFileName() const
{
    return d->baseName() + QStringLiteral(".service");
}

QString ServiceBase::unitDirectory()
{
    const QByteArray dir = qgetenv("TOLVANE_SYSTEMD_UNIT_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc/systemd/system") : QString::fromLocal8Bit(dir);
}

QString ServiceBase::unitText(const QString &programPath, const QString &account) const
{
    // Each value in the syntax of its own setting: ExecStart= takes the
    // program as a quoted word, WorkingDirectory= a plain path; both expand
    // specifiers, so a literal "%" is doubled.
    QString text = QStringLiteral("[Unit]\nDescription=%1\nAfter=network.target\n\n[Service]\nType=simple\n")
                       .arg(specifiersEscaped(d->description.isEmpty() ? d->name : d->description));
    text += QStringLiteral("ExecStart=\"%1\"\n").arg(specifiersEscaped(programPath));
    text += QStringLiteral("WorkingDirectory=%1\n").arg(specifiersEscaped(QFileInfo(programPath).absolutePath()));
    const passwd *entry = account.isEmpty() ? nullptr : ::getpwnam(account.toLocal8Bit().constData());
    if (!account.isEmpty())
        text += QStringLiteral("User=%1\n").arg(specifiersEscaped(account));
    // Under an account: the serial ports, which belong to the group dialout.
    if (entry && entry->pw_uid != 0)
        text += QStringLiteral("SupplementaryGroups=dialout\n");
    // The folder of the lock and the control socket, made by systemd in /run,
    // where no other account can make it first, and given to the account.
    // It is kept when the service stops: a second start that is refused
    // because the service already runs (by hand, with -e) must not take the
    // running service's socket with it.
    text += QStringLiteral("RuntimeDirectory=%1\nRuntimeDirectoryMode=0700\nRuntimeDirectoryPreserve=yes\n")
                .arg(d->baseName());
    // A protection service that dies comes back.
    text += QStringLiteral("KillSignal=SIGTERM\nRestart=on-failure\n\n[Install]\nWantedBy=multi-user.target\n");
    return text;
}

int ServiceBase::exec()
{
    const QString sw = d->args.value(0);
    auto is = [&sw](const char *shortForm, const char *longForm) {
        return sw == QLatin1String(shortForm) || sw == QLatin1String(longForm);
    };
    const QString unitPath = unitDirectory() + QLatin1Char('/') + unitFileName();

    if (sw.isEmpty() || is("-e", "-exec")) {
        QCoreApplication app(d->argc, d->argv);
        const QString refusal = startProblem();
        if (!refusal.isEmpty()) {
            printError(refusal + QLatin1Char('\n'));
            return -1;
        }
        QString problem;
        if (!d->ownRuntimeFolder(true, &problem)) {
            // Only root can make a folder in /run: the unit makes it for its account.
            const bool unitsFolder = ::geteuid() != 0 && d->runtimeFolder() == d->sharedRuntimeFolder();
            printError(QStringLiteral("The service %1 cannot keep its lock and control socket in %2: %3%4\n")
                           .arg(d->name, d->runtimeFolder(), problem,
                                unitsFolder ? QStringLiteral(" (the service's unit makes it for its account when "
                                                             "systemd starts the service)")
                                            : QString()));
            return -1;
        }
        // Whatever else lies at the lock's name is removed, never followed.
        OwnFolder::Lock lock;
        switch (lock.take(d->lockPath(), &problem)) {
        case OwnFolder::Lock::Result::Taken:
            break;
        case OwnFolder::Lock::Result::Held:
            printError(QStringLiteral("The service %1 is already running.\n").arg(d->name));
            return -1;
        case OwnFolder::Lock::Result::Failed:
            printError(QStringLiteral("The service %1 cannot take its lock %2: %3\n")
                           .arg(d->name, d->lockPath(), problem));
            return -1;
        }
        StopSignals stopSignals;
        if (!stopSignals.install()) {
            printError(QStringLiteral("The service %1 cannot install its signal handlers.\n").arg(d->name));
            return -1;
        }
        bool stopped = false;
        auto stopService = [this, &app, &stopped] {
            if (!stopped) {
                stopped = true;
                stop();
            }
            app.quit();
        };
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, stopService);

        QLocalServer control;
        control.setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(d->socketPath());  // left by a service that died
        if (!control.listen(d->socketPath()))
            qCWarning(lcPlatform, "no control socket: %s", qPrintable(control.errorString()));
        QObject::connect(&control, &QLocalServer::newConnection, &app, [&control, &stopService] {
            while (QLocalSocket *socket = control.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                // Every whole request that has come is answered at once; a
                // malformed one is refused and ends the connection.
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &stopService] {
                    QString request;
                    for (;;) {
                        switch (takeRequest(socket, &request)) {
                        case Framing::Incomplete:
                            return;
                        case Framing::Malformed:
                            socket->write("0");
                            socket->disconnectFromServer();
                            return;
                        case Framing::Complete:
                            break;
                        }
                        if (request == QLatin1String("terminate")) {
                            socket->write("1");
                            socket->flush();
                            stopService();
                            return;
                        }
                        // A command code is acknowledged and does nothing.
                        bool ok = false;
                        if (request.startsWith(QLatin1String("command ")))
                            request.mid(8).toInt(&ok);
                        socket->write(ok ? "1" : "0");
                        socket->flush();
                    }
                });
            }
        });

        start();
        const int result = app.exec();
        control.close();
        return result;
    }

    if (is("-i", "-install")) {
        const QString account = d->args.value(1);
        if (d->args.size() > 2)
            printError(QStringLiteral("A password is not needed for a systemd service; it was ignored.\n"));
        const passwd *entry = account.isEmpty() ? nullptr : ::getpwnam(account.toLocal8Bit().constData());
        if (!account.isEmpty() && !entry) {
            printError(QStringLiteral("The account %1 does not exist.\n").arg(account));
            return -1;
        }
        const QVector<uid_t> runsAs = entry ? QVector<uid_t>{entry->pw_uid} : QVector<uid_t>{};
        // A link to an existing unit is an installed unit too (systemctl link).
        if (QFile::exists(unitPath)) {
            printError(QStringLiteral("The service %1 is already installed.\n").arg(d->name));
            return -1;
        }
        const QByteArray program = runningProgram();
        const QString problem = unitPathProblem(program);
        if (!problem.isEmpty()) {
            printError(QStringLiteral("The service %1 cannot be installed from %2: %3.\n")
                           .arg(d->name, visiblePath(program), problem));
            return -1;
        }
        // systemd will run the program with the account's rights (root's
        // without one): no other account may be able to change what runs.
        const PathTrust::Fault fault = PathTrust::changeableByOthers(QString::fromUtf8(program), runsAs);
        if (fault.isFault()) {
            printError(QStringLiteral("The service %1 cannot be installed from %2: %3: %4; only root and the "
                                      "account the service runs under may be able to change the program and "
                                      "the folders above it.\n")
                           .arg(d->name, visiblePath(program), visiblePath(fault.path.toUtf8()), fault.reason));
            return -1;
        }
        QString failure;
        if (!ReplaceFile::write(unitPath, unitText(QString::fromUtf8(program), account).toUtf8(), 0644, &failure)) {
            printError(QStringLiteral("The service %1 could not be installed: %2\n").arg(d->name, failure));
            return -1;
        }
        if (qEnvironmentVariableIsEmpty("TOLVANE_SYSTEMD_UNIT_DIR") && QFileInfo::exists(QStringLiteral("/run/systemd/system")))
            QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("daemon-reload")});
        print(QStringLiteral("The service %1 has been installed under: %2\n").arg(d->name, QString::fromUtf8(program)));
        return 0;
    }

    if (is("-u", "-uninstall")) {
        if (!QFile::exists(unitPath)) {
            printError(QStringLiteral("The service %1 is not installed.\n").arg(d->name));
            return -1;
        }
        if (!QFile::remove(unitPath)) {
            printError(QStringLiteral("The service %1 could not be uninstalled.\n").arg(d->name));
            return -1;
        }
        if (qEnvironmentVariableIsEmpty("TOLVANE_SYSTEMD_UNIT_DIR") && QFileInfo::exists(QStringLiteral("/run/systemd/system")))
            QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("daemon-reload")});
        print(QStringLiteral("The service %1 has been uninstalled.\n").arg(d->name));
        return 0;
    }

    if (is("-t", "-terminate")) {
        if (!d->sendRequest(QStringLiteral("terminate"))) {
            printError(QStringLiteral("The service %1 could not be stopped: it is not running.\n").arg(d->name));
            return -1;
        }
        print(QStringLiteral("The service %1 has been stopped.\n").arg(d->name));
        return 0;
    }

    if (is("-p", "-pause") || is("-r", "-resume")) {
        printError(QStringLiteral("The service %1 cannot be paused or resumed.\n").arg(d->name));
        return -1;
    }

    if (is("-c", "-command")) {
        bool ok = false;
        const int code = d->args.value(1).toInt(&ok);
        if (!ok) {
            printError(QStringLiteral("-command needs a command code (a number).\n"));
            return -1;
        }
        if (!d->sendRequest(QStringLiteral("command %1").arg(code))) {
            printError(QStringLiteral("The command %1 could not be sent to the service %2.\n").arg(code).arg(d->name));
            return -1;
        }
        print(QStringLiteral("The command %1 has been sent to the service %2.\n").arg(code).arg(d->name));
        return 0;
    }

    if (is("-v", "-version")) {
        print(QStringLiteral("The service\n\t\"%1\"\n\t%2\n\tis %3 and %4\n")
                  .arg(d->name, visiblePath(runningProgram()),
                       QFile::exists(unitPath) ? QStringLiteral("installed") : QStringLiteral("not installed"),
                       d->isRunning() ? QStringLiteral("running") : QStringLiteral("not running")));
        return 0;
    }

    const bool help = is("-h", "-help");
    if (!help)
        printError(QStringLiteral("Unknown switch: %1\n").arg(sw));
    print(QStringLiteral("Usage: %1 [-i [account]|-u|-e|-t|-p|-r|-c {cmd}|-v|-h]\n"
                         "\t-i(nstall) [account]\t: Install the service (systemd unit %2), run as account if given\n"
                         "\t-u(ninstall)\t\t: Uninstall the service.\n"
                         "\t-e(xec)\t\t\t: Run as a regular application in the foreground.\n"
                         "\t-t(erminate)\t\t: Stop the service.\n"
                         "\t-p(ause)\t\t: Pause the service (not supported).\n"
                         "\t-r(esume)\t\t: Resume a paused service (not supported).\n"
                         "\t-c(ommand) num\t\t: Send command code num to the service.\n"
                         "\t-v(ersion)\t\t: Print version and status information.\n"
                         "\t-h(elp)\t\t\t: Show this help.\n"
                         "\tNo arguments\t\t: Start the service (as the service manager does).\n")
              .arg(QFileInfo(visiblePath(runningProgram())).fileName(), unitFileName()));
    return help ? 0 : -1;
}
