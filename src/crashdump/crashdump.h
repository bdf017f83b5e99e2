#pragma once

#include <csignal>

// Makes writeMiniDump the handler of the fatal signals SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT, run on an alternate stack so that a stack overflow is
// caught too. Called once by main, early in the start-up.
void installCrashHandler();

// The handler: writes "yyyyMMddhhmmss.dmp" (local time of the crash) into the
// current working directory with the signal, the faulting address and a
// backtrace of the failing thread, then lets the process die of the signal.
// The file is always a new one: where the name is taken, "-1" to "-9" go
// before ".dmp", and a link of that name is never followed. Only
// async-signal-safe calls are made; a dump that cannot be created is skipped
// and the process still ends. Run as root, the program makes no dump in a
// working folder that another account can change (installCrashHandler()
// judges it and says so in the log).
void writeMiniDump(int signal, siginfo_t *info, void *context);
