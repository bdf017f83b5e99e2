#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// What the program that holds the UPS link leaves for the program that takes
// it next (the other program of the program folder, or itself started again),
// beside the alarm table, and the desktop program's request for the link:
// facts of the running boot, timed on the boot clock (platform/bootclock.h),
// one record of each kind. Both programs of a program folder share the file
// through their data folder.
//
// The file is made once at its full size and from then on rewritten in place,
// never replaced: an update needs no new block of the disk, so it goes on
// working on a full data disk. It holds two copies, each with a sequence
// number, the boot's identity and a checksum; an update overwrites the older
// copy, so a write cut short leaves the newer one whole, and a reader takes
// the newest whole copy. Reads and updates hold an flock on the file; a file
// of another account, or one with another name (a hard link), is never
// written. What it says is void once the machine starts again (a copy of
// another boot holds nothing of this one), so nothing is synced to the disk:
// every process of the machine reads the same cached pages.
class HandOverFile
{
public:
    // The kinds of record. A reader skips kinds it does not know, and an
    // update keeps every record but the one it replaces.
    enum Kind : quint16 {
        // The shutdown countdown (ServiceShutdown).
        Countdown = 1,
        // Alarm rows the database did not take yet (AlarmRows).
        UnstoredAlarms = 2,
        // The desktop program asks for the UPS link (LinkRequest).
        LinkWanted = 3,
    };

    enum class Found {
        ThisBoot,  // the records of this boot (none when nothing was left)
        OtherBoot, // the file was written in an earlier boot, or this boot's identity is unknown
        Absent,    // there is no file
        Damaged,   // neither copy is whole
        Failed,    // the file could not be read (logged)
    };

    using Records = QMap<quint16, QByteArray>;

    // The file under the data root.
    static QString pathIn(const QString &dataRoot);

    explicit HandOverFile(const QString &path);

    // The records of this boot; `records` is empty unless ThisBoot.
    Found read(Records *records) const;
    // Replaces the record of `kind` (an empty `data` removes it), keeping the
    // others of this boot and dropping those of an earlier boot. False when
    // it could not be written; the failure is logged (once while it lasts).
    bool write(quint16 kind, const QByteArray &data);

    // The largest record that fits beside no other.
    static int capacity();

private:
    QString m_path;
};
