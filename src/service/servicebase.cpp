/*
 * Runs a service in the foreground. exec() picks an action from the first switch. runService()
 * builds the QCoreApplication, turns SIGTERM and SIGINT into bytes on a pipe, calls start() and
 * then runs the event loop. The signal handler only writes to the pipe. A QSocketNotifier on the
 * read end brings the request into the main thread, where stop() runs and the loop quits. stopPipe
 * is the process-wide state that the handler and the notifier share.
 */
#include "service/servicebase.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a stop is already pending.
    [[maybe_unused]] ssize_t written = ::write(stopPipe[1], &byte, 1);
}

bool installStopSignals()
{
    // Non-blocking, so neither the handler's write nor the drain loop's read can block;
    // close-on-exec, so child processes do not inherit the pipe's ends.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a system call that the signal interrupts resumes instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

ServiceBase::ServiceBase(int argc, char **argv, const QString &name)
    : m_argc(argc)
    , m_argv(argv)
    , m_name(name)
{
    // argv[0] is skipped, so m_args.value(0) in exec() is the first switch.
    for (int i = 1; i < argc; ++i)
        m_args << QString::fromLocal8Bit(argv[i]);
}

ServiceBase::~ServiceBase() = default;

QString ServiceBase::serviceName() const { return m_name; }
void ServiceBase::setServiceDescription(const QString &description) { m_description = description; }
QString ServiceBase::serviceDescription() const { return m_description; }

int ServiceBase::exec()
{
    // value(0) is an empty string when no switch is given, which runs the service just as -e does.
    const QString command = m_args.value(0);
    if (command.isEmpty() || command == QLatin1String("-e") || command == QLatin1String("-exec"))
        return runService();
    if (command == QLatin1String("-h") || command == QLatin1String("-help")) {
        printUsage();
        return 0;
    }
    // Only the first argument is checked: for example, "-x" prints this line and the usage, and
    // the return value is -1.
    std::fprintf(stderr, "%s: unknown switch %s\n", qPrintable(m_name), qPrintable(command));
    printUsage();
    return -1;
}

int ServiceBase::runService()
{
    // Made here rather than in exec(), so -h and unknown switches print their text and return
    // without an application object.
    QCoreApplication app(m_argc, m_argv);
    if (!installStopSignals()) {
        std::fprintf(stderr, "%s: cannot install the stop signal handlers\n", qPrintable(m_name));
        return -1;
    }
    QSocketNotifier notifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [this, &app] {
        char buffer[16];
        // Reads every byte that signals have queued so far, 16 at a time, until the empty
        // non-blocking pipe stops the loop. The notifier then does not fire again for the same
        // request.
        while (::read(stopPipe[0], buffer, sizeof buffer) > 0) {
        }
        stop();
        app.quit();
    });

    // A stop signal that arrives while start() runs waits in the pipe and is handled once
    // app.exec() runs the loop.
    start();
    return app.exec();
}

void ServiceBase::printUsage() const
{
    std::printf("Usage: %s [-e|-exec] [-h|-help]\n"
                "\t-e(xec)\t\tRun as a regular application in the foreground\n"
                "\t-h(elp)\t\tShow this help\n"
                "No switch runs the service in the foreground, as the service manager starts it.\n",
                m_argc > 0 ? m_argv[0] : "tolvanesvc");
}
