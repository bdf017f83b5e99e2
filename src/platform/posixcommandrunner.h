#pragma once

#include "platform/commandrunner.h"

// Starts the command file itself, with the path as the program and no shell
// reading the path. A file that this process may not execute, or that the
// kernel cannot execute (a script without "#!"), is handed to /bin/sh as its
// script. The command gets a session of its own, standard input from
// /dev/null, this program's standard output and error, and no other open
// files of this program. The path is made absolute first, so that it can
// never be taken for an option of /bin/sh.
class PosixCommandRunner : public CommandRunner
{
public:
    int run(const QString &file) override;
    int runChecked(int descriptor, const QString &file) override;
};
