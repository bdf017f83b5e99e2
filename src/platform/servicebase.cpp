#include "platform/servicebase.h"

#include "log/logcategories.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    // A full pipe means a stop is already pending.
    [[maybe_unused]] ssize_t written = ::write(stopPipe[1], &byte, 1);
}

bool installStopSignals()
{
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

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

enum class Request { Terminate, Command };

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
    // invocation of one account finds the running service. Root's is a folder
    // of its own below /run, another account's a folder named after its uid
    // below /tmp. TOLVANE_SERVICE_RUNTIME_DIR names another folder (tests run
    // several services side by side with it).
    QString runtimeFolder() const
    {
        const QByteArray chosen = qgetenv("TOLVANE_SERVICE_RUNTIME_DIR");
        if (!chosen.isEmpty())
            return QFile::decodeName(chosen);
        if (::geteuid() == 0)
            return QStringLiteral("/run/") + baseName();
        return QStringLiteral("/tmp/") + baseName() + QLatin1Char('-') + QString::number(::geteuid());
    }
    // Whether the folder is this account's own and private (made when create
    // is set and it is missing; group and other rights are taken away from an
    // own folder); otherwise false with the reason.
    bool ownRuntimeFolder(bool create, QString *problem) const;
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

bool ServiceBasePrivate::ownRuntimeFolder(bool create, QString *problem) const
{
    const QString folder = runtimeFolder();
    const QByteArray name = QFile::encodeName(folder);
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = qt_error_string(errno);
        return false;
    }
    struct stat status;
    if (::lstat(name.constData(), &status) != 0) {
        *problem = qt_error_string(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *problem = QStringLiteral("it is not a folder");
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        *problem = QStringLiteral("it belongs to another user");
        return false;
    }
    // By path: no other user can swap an own folder in /run or in the sticky
    // /tmp in between.
    if ((status.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        *problem = QStringLiteral("its rights cannot be taken from other users: ") + qt_error_string(errno);
        return false;
    }
    return true;
}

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
void ServiceBase::processCommand(int) {}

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
    if (!account.isEmpty())
        text += QStringLiteral("User=%1\n").arg(specifiersEscaped(account));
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
        QString problem;
        if (!d->ownRuntimeFolder(true, &problem)) {
            printError(QStringLiteral("The service %1 cannot keep its lock and control socket in %2: %3\n")
                           .arg(d->name, d->runtimeFolder(), problem));
            return -1;
        }
        QLockFile lock(d->lockPath());
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            printError(QStringLiteral("The service %1 is already running.\n").arg(d->name));
            return -1;
        }
        if (!installStopSignals()) {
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

        QSocketNotifier notifier(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&stopService] {
            char buffer[16];
            while (::read(stopPipe[0], buffer, sizeof buffer) > 0) {
            }
            stopService();
        });

        QLocalServer control;
        control.setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(d->socketPath());  // left by a service that died
        if (!control.listen(d->socketPath()))
            qCWarning(lcPlatform, "no control socket: %s", qPrintable(control.errorString()));
        QObject::connect(&control, &QLocalServer::newConnection, &app, [this, &control, &stopService] {
            while (QLocalSocket *socket = control.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, &stopService] {
                    QDataStream in(socket);
                    in.startTransaction();
                    QString request;
                    in >> request;
                    if (!in.commitTransaction())
                        return;
                    bool ok = true;
                    if (request == QLatin1String("terminate")) {
                        socket->write("1");
                        socket->flush();
                        stopService();
                        return;
                    }
                    if (request.startsWith(QLatin1String("command "))) {
                        const int code = request.mid(8).toInt(&ok);
                        if (ok)
                            processCommand(code);
                    } else {
                        ok = false;
                    }
                    socket->write(ok ? "1" : "0");
                    socket->flush();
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
        if (!account.isEmpty() && !::getpwnam(account.toLocal8Bit().constData())) {
            printError(QStringLiteral("The account %1 does not exist.\n").arg(account));
            return -1;
        }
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
        QSaveFile unit(unitPath);
        if (!unit.open(QIODevice::WriteOnly) || unit.write(unitText(QString::fromUtf8(program), account).toUtf8()) < 0
            || !unit.commit()) {
            printError(QStringLiteral("The service %1 could not be installed: %2\n").arg(d->name, unit.errorString()));
            return -1;
        }
        QFile::setPermissions(unitPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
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
