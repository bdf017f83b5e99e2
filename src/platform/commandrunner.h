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

    // Runs file, which the caller has opened at descriptor and judged, as
    // run() does, by its path: the command sees the path it was given. Only
    // while the path still leads to the opened file; else nothing runs
    // (NotStarted, logged). The caller keeps the descriptor.
    virtual int runChecked(int descriptor, const QString &file) = 0;

    // The implementation in use: the POSIX one unless a stand-in is set.
    static CommandRunner *instance();
    // Installs a stand-in (not taken over); nullptr restores the default.
    static void setInstance(CommandRunner *runner);
};
