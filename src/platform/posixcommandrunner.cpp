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

// Where the file given as a descriptor lies in the new process.
const int ProgramDescriptor = STDERR_FILENO + 1;

// Spawn attributes and file actions for one command: its own session, an empty
// signal mask, default signal handling, stdin from /dev/null, the program's
// descriptor (if any) at ProgramDescriptor, and no other inherited
// descriptors above stderr.
class SpawnSetup
{
public:
    // program: a descriptor other than 0 to ProgramDescriptor, or -1.
    explicit SpawnSetup(int program = -1)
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
        if (program >= 0)
            posix_spawn_file_actions_adddup2(&actions, program, ProgramDescriptor);
        posix_spawn_file_actions_addclosefrom_np(&actions, program >= 0 ? ProgramDescriptor + 1 : STDERR_FILENO + 1);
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

// Starts path as a program when tryProgram is set, else or when the kernel
// cannot run it (not executable, a script without "#!") as /bin/sh's script
// when readable is set, and waits for its end; file names it in the log.
int startAndWait(SpawnSetup &setup, QByteArray path, bool tryProgram, bool readable, const QString &file)
{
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
    if (file.isEmpty()) {
        qCWarning(lcPlatform) << "No command file to run";
        return NotStarted;
    }
    const QFileInfo info(file);
    if (!info.exists() || info.isDir()) {
        qCWarning(lcPlatform) << "Command file" << file << "could not be started:"
                              << (info.isDir() ? "it is a folder" : "it does not exist");
        return NotStarted;
    }
    // An absolute path: it can never be taken for an option of /bin/sh.
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    SpawnSetup setup;
    return startAndWait(setup, path, access(path.constData(), X_OK) == 0, access(path.constData(), R_OK) == 0,
                        file);
}

int PosixCommandRunner::runDescriptor(int descriptor, const QString &name)
{
    // A copy above the standard descriptors and ProgramDescriptor, so that
    // putting it in place never meets itself.
    const int program = fcntl(descriptor, F_DUPFD_CLOEXEC, ProgramDescriptor + 1);
    if (program < 0) {
        qCWarning(lcPlatform) << "Command file" << name << "could not be started:" << qt_error_string(errno);
        return NotStarted;
    }
    SpawnSetup setup(program);
    const int code = startAndWait(setup, "/proc/self/fd/" + QByteArray::number(ProgramDescriptor), true, true, name);
    ::close(program);
    return code;
}
