#pragma once

// What the benches share: the application of a bench, with a data root of its
// own below a temporary home, and the process's CPU time.

#include "common/testsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <time.h>

namespace Bench {

// A temporary home that the data root and settings of the process point into
// (set up before the application object exists).
struct Home : QTemporaryDir
{
    Home() { TestSupport::prepare(*this); }
};

struct Application
{
    Application(int &argc, char **argv) : app(argc, argv)
    {
        app.setApplicationName(QStringLiteral("tolvane-bench"));
    }

    Home home;
    QCoreApplication app;
};

// CPU time of every thread of the process so far.
inline double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The exit code of a bench: 0 when its target was met, 1 when it was missed.
inline int verdict(bool met)
{
    std::printf(met ? "passed\n" : "FAILED: above the target\n");
    return met ? 0 : 1;
}

} // namespace Bench
