#pragma once

#include <QString>

// Runs a user's command file to its end.
class CommandRunner
{
public:
    // What run() returns when the file could not be started at all.
    static constexpr int NotStarted = -1;

    virtual ~CommandRunner() = default;

    // Starts the file and blocks the calling thread until it has ended.
    // Returns its exit code, 128 + the signal number when a signal ended it,
    // or NotStarted. Failures are logged.
    virtual int run(const QString &file) = 0;

    // Runs the file open at descriptor (a regular file, read-only), as run()
    // does: that very file, whatever its path leads to by now. name names it
    // in the log. The caller keeps the descriptor.
    virtual int runDescriptor(int descriptor, const QString &name) = 0;

    // The implementation in use: the POSIX one unless a stand-in is set.
    static CommandRunner *instance();
    // Installs a stand-in (not taken over); nullptr restores the default.
    static void setInstance(CommandRunner *runner);
};
