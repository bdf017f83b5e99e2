/*
 * Serves the kernel's boot clock and boot identity behind a replaceable instance held in a
 * function-local slot. The boot id is read once through CappedFile, parsed as a UUID and kept as
 * its 16 raw bytes. A failure is logged and gives an empty id.
 */
#include "platform/bootclock.h"

#include "log/logcategories.h"
#include "platform/cappedfile.h"
#include "platform/platformslot.h"

#include <QUuid>

#include <ctime>

namespace {

PlatformSlot<BootClock, LinuxBootClock> &slot()
{
    static PlatformSlot<BootClock, LinuxBootClock> holder;
    return holder;
}

// The kernel's text: a UUID and a line feed.
const char BootIdFile[] = "/proc/sys/kernel/random/boot_id";
// Bound for CappedFile: the UUID text with its line feed fits well within it, and anything longer
// comes back as TooLarge.
constexpr qint64 BootIdFileCap = 64;

} // namespace

BootClock *BootClock::instance()
{
    return slot().get();
}

void BootClock::setInstance(BootClock *clock)
{
    slot().set(clock);
}

qint64 LinuxBootClock::msSinceBoot()
{
    struct timespec now;
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        ::clock_gettime(CLOCK_MONOTONIC, &now); // the same clock less the time suspended
    // For example, 12 s and 345,678,901 ns give 12,345 ms; the leftover nanoseconds are cut off.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QByteArray LinuxBootClock::bootId()
{
    // It stays the same until the machine starts again: read once.
    static const QByteArray id = [] {
        QByteArray text;
        QString problem;
        if (CappedFile::read(QLatin1String(BootIdFile), BootIdFileCap, &text, &problem) != CappedFile::Read) {
            qCWarning(lcPlatform).noquote() << "the identity of this boot cannot be read from" << BootIdFile << ":"
                                            << problem;
            return QByteArray();
        }
        // trimmed() drops the line feed; text that is not a UUID gives a null one.
        const QUuid uuid = QUuid::fromString(QLatin1String(text.trimmed()));
        if (uuid.isNull()) {
            qCWarning(lcPlatform).noquote() << BootIdFile << "holds no boot identity:" << text.trimmed().left(40);
            return QByteArray();
        }
        return uuid.toRfc4122();
    }();
    return id;
}
