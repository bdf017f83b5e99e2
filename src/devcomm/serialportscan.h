#pragma once

#include "platform/filewatch.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The list of serial ports present, cheap to ask again and again.
//
// Enumerating the serial ports walks every tty device of the system (through
// udev) and costs milliseconds of CPU per call. ports() enumerates only while
// the list is wanted (setListWanted: someone looks at it) or the chosen port
// is missing, and then only when something that a new or vanished port
// changes has changed since the last call, and for a few calls after that,
// because udev may finish describing a new device a little after its node
// appears:
// - the entries of the device folders (by default /dev, /dev/serial and the
//   udev database): made, removed or renamed, watched with inotify, while
//   changes of an entry's times, mode or content are not looked at; the
//   change times of these folders and the names in /sys/class/tty are
//   compared too (all there is where inotify is not available, and what tells
//   of changes that the kernel's queue lost);
// - the chosen port's device node (path, device number, inode), by stat.
// Otherwise the list is that of the last enumeration (empty before the first).
//
// The list also holds the chosen port when it names an existing character
// device by path and the system's list lacks it: pseudo-terminals and the
// links that socat or ser2net make are not serial ports to the enumeration.
//
// With inotify, the chosen port's own entries are watched: each link on the
// way to its device node and the node itself for their removal or renaming,
// and the folders that hold them for their own; where an entry is missing, its
// folder (or the nearest folder above that exists) tells of an entry of that
// name made or moved in. Other entries of these folders do not count (other
// accounts make and remove terminals in /dev/pts all the time), and the
// device folders are watched only while the list is enumerated. Then nothing
// can change the answer without the watch descriptor (changeNotifier)
// becoming readable, and a caller that asks at a steady pace may rest while
// canRest() holds, asking again at its pace once the descriptor is readable
// (never at once: other users can make entries in a watched folder as fast as
// they like).
class SerialPortScan
{
public:
    using Enumerator = std::function<QStringList()>;

    explicit SerialPortScan(const QStringList &deviceFolders = defaultDeviceFolders());
    ~SerialPortScan();

    // The port names present now, in the system's order.
    QStringList ports(const QString &chosen);

    // Whether the system's list is kept current (false at first).
    void setListWanted(bool wanted);
    bool isListWanted() const { return m_listWanted; }

    // Forgets what was seen: the next ports() that needs the list enumerates.
    void invalidate();

    // Number of full enumerations so far.
    int enumerations() const { return m_enumerations; }

    // Whether changes are watched with inotify (else compared by stat).
    bool isWatching() const { return m_watch != nullptr; }

    // Readable when a watched entry or folder changed (-1 without inotify);
    // ports() reads it empty.
    int changeNotifier() const { return m_watch ? m_watch->descriptor() : -1; }
    // The answer of the last ports() call holds until changeNotifier() is
    // readable, another chosen port is asked for or the list is wanted
    // otherwise: everything it depends on is watched and no settling call is
    // due.
    bool canRest() const;

    // The default enumerator lists QSerialPortInfo::availablePorts(); an
    // empty function restores it.
    void setEnumerator(const Enumerator &enumerator);
    // The enumerator of scans made from now on (an empty function: the
    // default); tests give the program's link a list of their own with it.
    static void setDefaultEnumerator(const Enumerator &enumerator);

    // Same port: "/dev/ttyS0" and "ttyS0" are one port.
    static bool samePort(const QString &a, const QString &b);

    // Whether `name` (a path, or a name below /dev) is an existing character device.
    static bool isCharDevice(const QString &name);

    static QStringList defaultDeviceFolders();

    // Calls after a change that enumerate again.
    static constexpr int SettleCalls = 4;

private:
    Q_DISABLE_COPY(SerialPortScan)

    // What a watch stands for.
    struct Role
    {
        enum Kind {
            DeviceFolder, // its entries count
            HopFolder,    // holds an entry on the way to the chosen port
            HopEntry,     // a link on the way, or the node itself
        };
        Kind kind;
        // HopFolder: the missing entry whose making counts; empty when only
        // the folder itself counts.
        QByteArray name;
    };

    // What the changes that wait tell: nothing that counts, that some were
    // lost (the kernel's queue overflowed), or a change that counts.
    enum class Seen { Nothing, Lost, Change };
    Seen takeChanges();
    // Watches what the answer for `chosen` depends on, dropping the rest.
    void arm(const QString &chosen, bool deviceFolders);
    bool armChosen(const QString &chosen);
    bool watch(const QByteArray &path, unsigned int events, const Role &role);
    quint64 fingerprint(const QString &chosen, bool deviceFolders);
    QStringList withChosen(const QString &chosen) const;

    QList<QByteArray> m_folders;
    std::unique_ptr<FileWatch> m_watch;
    QHash<int, QList<Role>> m_roles;
    bool m_armedComplete = false;
    bool m_armedList = false;
    QString m_armedChosen;
    quint64 m_generation = 0;
    Enumerator m_enumerator;
    QStringList m_systemPorts;
    bool m_listWanted = false;
    // The system's list was enumerated and watched ever since.
    bool m_listCurrent = false;
    quint64 m_fingerprint = 0;
    int m_settle = 0;
    int m_enumerations = 0;
};
