// Cost of the serial port scan that runs every 250 ms while the desktop link is
// up. Runs DevComm's scan slot every 250 ms for a minute, as its scan timer
// does, and, in alternating slices, the same timer without the scan; the
// difference of the process's CPU time is the scan's own cost, which must stay
// at or below 0.3 % of one core. The wake-ups of a 250 ms timer cost the same
// with or without the scan (on a virtual machine under load they alone come
// near 0.3 %), so they are reported beside it. Also prints what one full
// enumeration and one unchanged scan cost, for comparison.
//
// Before that, the scan slot runs back to back while no port comes or goes:
// each call must cost at most a tenth of the CPU time of one full enumeration
// (it costs thousands of times less; a scan that enumerates on every tick
// costs as much). Both are CPU times of this process measured one after the
// other, so a loaded machine moves them alike. --short makes only this check,
// in a few seconds (the run that ctest makes).
//
//   bench_portscan [--seconds N] [--short]

#include "benchsupport.h"
#include "common/testsupport.h"

#include "database/database.h"
#include "devcomm/devcomm.h"
#include "devcomm/serialportscan.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QSerialPortInfo>
#include <QTimer>

#include <cstdio>
#include <time.h>

namespace {

double wallSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

constexpr double TargetPercent = 0.3;
// At most this share of a full enumeration per scan in which nothing changed.
constexpr double UnchangedShareMax = 0.1;

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application bench(argc, argv);
    QCoreApplication &app = bench.app;

    int seconds = 60;
    bool shortRun = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--short"))
            shortRun = true;
    }

    // One full enumeration, as a plain scan would do every 250 ms.
    const int enumerations = 20;
    double start = Bench::cpuSeconds();
    int ports = 0;
    for (int i = 0; i < enumerations; ++i)
        ports = QSerialPortInfo::availablePorts().size();
    const double enumerationMs = (Bench::cpuSeconds() - start) * 1000.0 / enumerations;

    // One scan in which nothing changed, with the list kept current (the
    // settings page shows it; otherwise nothing is enumerated at all).
    SerialPortScan scan;
    scan.setListWanted(true);
    for (int i = 0; i <= SerialPortScan::SettleCalls; ++i)
        scan.ports(QString());
    const int unchanged = 2000;
    start = Bench::cpuSeconds();
    for (int i = 0; i < unchanged; ++i)
        scan.ports(QString());
    const double unchangedUs = (Bench::cpuSeconds() - start) * 1e6 / unchanged;

    std::printf("serial ports listed: %d\n", ports);
    std::printf("full enumeration:    %.3f ms CPU per call (every 250 ms: %.2f %% of a core)\n", enumerationMs,
                enumerationMs * 4 / 10.0);
    std::printf("unchanged scan:      %.1f us CPU per call (every 250 ms: %.4f %% of a core)\n", unchangedUs,
                unchangedUs * 4 / 1e4);

    // DevComm's scan slot on a serial link with no port chosen, the settings
    // page showing the list, back to back once the port list has settled.
    TestSupport::createDataFolders();
    Settings::instance()->init();
    Database::instance()->init();
    Settings::instance()->setSettings(Settings::UpsCommType, DevComm::COM);
    Settings::instance()->setSettings(Settings::UpsComPort, QString());
    DevComm *dev = DevComm::instance();
    dev->setPortListShown(true);
    for (int i = 0; i <= SerialPortScan::SettleCalls; ++i)
        dev->onTimerCOMTimeout();
    start = Bench::cpuSeconds();
    for (int i = 0; i < unchanged; ++i)
        dev->onTimerCOMTimeout();
    const double slotUs = (Bench::cpuSeconds() - start) * 1e6 / unchanged;
    const double slotShare = slotUs / (enumerationMs * 1000.0);
    const bool slotRests = slotShare <= UnchangedShareMax;
    std::printf("scan slot, unchanged: %.1f us CPU per call = %.5f of a full enumeration (at most %.1f)\n", slotUs,
                slotShare, UnchangedShareMax);
    if (shortRun)
        return Bench::verdict(slotRests);

    // The scan as the desktop link runs it: the slot every 250 ms. Slices of
    // 5 s alternate between the scan and the same timer doing nothing, so
    // both see the same load.

    bool scanning = true;
    bool measuring = false;
    double cpu[2] = {0, 0};  // [0] empty timer, [1] scan
    double wall[2] = {0, 0};
    double cpuMark = 0;
    double wallMark = 0;
    QTimer scanTimer;
    QObject::connect(&scanTimer, &QTimer::timeout, dev, [&] {
        if (scanning)
            dev->onTimerCOMTimeout();
    });
    scanTimer.start(250);

    const int sliceMs = 5000;
    const int slices = qMax(1, (seconds * 1000 + sliceMs - 1) / sliceMs) * 2;
    int slice = 0;
    QTimer sliceTimer;
    QObject::connect(&sliceTimer, &QTimer::timeout, [&] {
        const double cpuNow = Bench::cpuSeconds();
        const double wallNow = wallSeconds();
        if (measuring) {
            cpu[scanning] += cpuNow - cpuMark;
            wall[scanning] += wallNow - wallMark;
            if (++slice == slices)
                app.quit();
        }
        // The first slice fills the port list (a change: the full enumeration
        // runs on SettleCalls more ticks) and is not counted.
        measuring = true;
        scanning = !scanning;
        cpuMark = Bench::cpuSeconds();
        wallMark = wallSeconds();
    });
    sliceTimer.start(qMin(sliceMs, seconds * 1000));

    std::printf("running the port scan every 250 ms for %d s, and an empty timer as long ...\n", seconds);
    std::fflush(stdout);
    app.exec();

    const double scanPercent = cpu[1] / wall[1] * 100.0;
    const double barePercent = cpu[0] / wall[0] * 100.0;
    const double ownPercent = scanPercent - barePercent;
    std::printf("timer with the scan: %.2f ms CPU in %.1f s = %.4f %% of a core\n", cpu[1] * 1000, wall[1],
                scanPercent);
    std::printf("empty timer:         %.2f ms CPU in %.1f s = %.4f %% of a core (the wake-ups alone)\n",
                cpu[0] * 1000, wall[0], barePercent);
    std::printf("the scan's own cost: %.4f %% of a core (target %.1f %%)\n", ownPercent, TargetPercent);
    return Bench::verdict(slotRests && ownPercent <= TargetPercent);
}
