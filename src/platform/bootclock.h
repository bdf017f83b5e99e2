#pragma once

#include <QByteArray>

// The machine's own clock since it started: it never steps (an NTP correction
// or a change of the wall clock leaves it alone), it goes on counting while
// the machine is suspended, and it reads the same in every process of the
// machine. A time taken on it means something only within the boot it was
// taken in, which bootId() names.
class BootClock
{
public:
    virtual ~BootClock() = default;

    // Milliseconds since the machine started.
    virtual qint64 msSinceBoot() = 0;
    // The identity of this boot (16 bytes), the same in every process until
    // the machine starts again; empty when it cannot be read.
    virtual QByteArray bootId() = 0;

    // The implementation in use: the kernel's (CLOCK_BOOTTIME and the boot id
    // of /proc) unless a stand-in is set.
    static BootClock *instance();
    // Installs a stand-in (not taken over); nullptr restores the default.
    static void setInstance(BootClock *clock);
};

// The kernel's boot clock and boot identity.
class LinuxBootClock : public BootClock
{
public:
    qint64 msSinceBoot() override;
    QByteArray bootId() override;
};
