#include "platform/posixcommandrunner.h"
#include "log/logcategories.h"
#include "platform/platformslot.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

PlatformSlot<CommandRunner, PosixCommandRunner> &slot()
{
    static PlatformSlot<CommandRunner, PosixCommandRunner> holder;
    return holder;
}

const char Shell[] = "/bin/sh";

// Spawn attributes and file actions for one command: its own session, an empty
// signal mask, default signal handling, stdin from /dev/null, and no inherited
// descriptors above stderr.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);

        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal = 1; signal < SIGRTMIN; ++signal) {
            if (signal != SIGKILL && signal != SIGSTOP)
                sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    int spawn(pid_t *pid, const char *program, char *const argv[])
    {
        return posix_spawn(pid, program, &actions, &attributes, argv, environ);
    }

private:
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
};

// Starts path as a program when the kernel runs it (executable, and a
// binary or a script with "#!"), else as /bin/sh's script when it is
// readable, and waits for its end; file names it in the log.
int startAndWait(QByteArray path, const QString &file)
{
    SpawnSetup setup;
    const bool tryProgram = access(path.constData(), X_OK) == 0;
    const bool readable = access(path.constData(), R_OK) == 0;
    pid_t pid = 0;
    int error = ENOEXEC;
    if (tryProgram) {
        char *const argv[] = {path.data(), nullptr};
        error = setup.spawn(&pid, path.constData(), argv);
    }
    if (error == ENOEXEC || error == EACCES) {
        QByteArray shell(Shell);
        char *const argv[] = {shell.data(), path.data(), nullptr};
        error = readable ? setup.spawn(&pid, Shell, argv) : EACCES;
    }
    if (error != 0) {
        qCWarning(lcPlatform) << "Command file" << file << "could not be started:" << qt_error_string(error);
        return CommandRunner::NotStarted;
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            qCWarning(lcPlatform) << "Command file" << file << "could not be waited for:" << qt_error_string(errno);
            return CommandRunner::NotStarted;
        }
    }
    if (WIFSIGNALED(status)) {
        qCInfo(lcPlatform) << "Command file" << file << "was ended by signal" << WTERMSIG(status);
        return 128 + WTERMSIG(status);
    }
    const int code = WEXITSTATUS(status);
    qCInfo(lcPlatform) << "Command file" << file << "ended with exit code" << code;
    return code;
}

// The file's absolute path, or empty (logged) when there is nothing to run.
QByteArray runnablePath(const QString &file)
{
    if (file.isEmpty()) {
        qCWarning(lcPlatform) << "No command file to run";
        return QByteArray();
    }
    const QFileInfo info(file);
    if (!info.exists() || info.isDir()) {
        qCWarning(lcPlatform) << "Command file" << file << "could not be started:"
                              << (info.isDir() ? "it is a folder" : "it does not exist");
        return QByteArray();
    }
    return QFile::encodeName(info.absoluteFilePath());
}

} // namespace

CommandRunner *CommandRunner::instance()
{
    return slot().get();
}

void CommandRunner::setInstance(CommandRunner *runner)
{
    slot().set(runner);
}

int PosixCommandRunner::run(const QString &file)
{
    const QByteArray path = runnablePath(file);
    return path.isEmpty() ? NotStarted : startAndWait(path, file);
}

int PosixCommandRunner::runChecked(int descriptor, const QString &file)
{
    const QByteArray path = runnablePath(file);
    if (path.isEmpty())
        return NotStarted;
    // The caller judged the folders on the way, so nothing but root and this
    // user can make the path lead elsewhere from here on; whether it still
    // leads to the judged file is asked once more here.
    struct stat opened;
    struct stat named;
    if (::fstat(descriptor, &opened) != 0 || ::stat(path.constData(), &named) != 0
        || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        qCWarning(lcPlatform) << "Command file" << file << "could not be started:"
                              << "it is no longer the file that was checked";
        return NotStarted;
    }
    return startAndWait(path, file);
}
