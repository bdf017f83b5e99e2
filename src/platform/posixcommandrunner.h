#pragma once

#include "platform/commandrunner.h"

// Starts the command file itself, with the path as the program and no shell
// reading the path. A file that this process may not execute, or that the
// kernel cannot execute (a script without "#!"), is handed to /bin/sh as its
// script. The command gets a session of its own, standard input from
// /dev/null, this program's standard output and error, and no other open
// files of this program. A file given as a descriptor is started as
// /proc/self/fd/3 of the new process, where that descriptor has been put, so
// the kernel and /bin/sh find the opened file and no path is looked up again.
class PosixCommandRunner : public CommandRunner
{
public:
    int run(const QString &file) override;
    int runDescriptor(int descriptor, const QString &name) override;
};
