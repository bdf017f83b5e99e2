#pragma once

#include "platform/filewatch.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The list of serial ports present, cheap to ask again and again.
//
// Enumerating the serial ports walks every tty device of the system (through
// udev) and costs milliseconds of CPU per call. ports() enumerates only when
// something that a new or vanished port changes has changed since the last
// call, and for a few calls after that, because udev may finish describing a
// new device a little after its node appears:
// - the entries of the device folders (by default /dev, /dev/serial and the
//   udev database): made, removed or renamed, watched with inotify, while
//   changes of an entry's times, mode or content are not looked at; where
//   inotify is not available, the change times of these folders and the names
//   in /sys/class/tty are compared instead;
// - the chosen port's device node (path, device number, inode), by stat.
//
// The list also holds the chosen port when it names an existing character
// device by path and the system's list lacks it: pseudo-terminals and the
// links that socat or ser2net make are not serial ports to the enumeration.
//
// With inotify, the folders that hold the chosen port (and each link on the
// way to its device node) are watched too. Then nothing can change the answer
// without the watch descriptor (changeNotifier) becoming readable, and a
// caller that asks at a steady pace may rest while canRest() holds, asking
// again at its pace once the descriptor is readable (never at once: other
// users can make entries in a folder that holds the chosen port as fast as
// they like).
class SerialPortScan
{
public:
    using Enumerator = std::function<QStringList()>;

    explicit SerialPortScan(const QStringList &deviceFolders = defaultDeviceFolders());
    ~SerialPortScan();

    // The port names present now, in the system's order.
    QStringList ports(const QString &chosen);

    // Forgets what was seen: the next ports() enumerates.
    void invalidate();

    // Number of full enumerations so far.
    int enumerations() const { return m_enumerations; }

    // Whether the folders are watched with inotify (else compared by stat).
    bool isWatching() const { return m_watch != nullptr; }

    // Readable when a watched folder changed (-1 without inotify); ports()
    // reads it empty.
    int changeNotifier() const { return m_watch ? m_watch->descriptor() : -1; }
    // The answer of the last ports() call holds until changeNotifier() is
    // readable or another chosen port is asked for: everything it depends on
    // is watched and no settling call is due.
    bool canRest() const { return m_watch && m_valid && m_settle == 0 && m_chosenWatched; }

    // The default enumerator lists QSerialPortInfo::availablePorts(); an
    // empty function restores it.
    void setEnumerator(const Enumerator &enumerator);
    // The enumerator of scans made from now on (an empty function: the
    // default); tests give the program's link a list of their own with it.
    static void setDefaultEnumerator(const Enumerator &enumerator);

    // Same port for QSerialPort: "/dev/ttyS0" and "ttyS0" are one port.
    static bool samePort(const QString &a, const QString &b);

    // Whether `name` (a path, or a name below /dev) is an existing character device.
    static bool isCharDevice(const QString &name);

    static QStringList defaultDeviceFolders();

    // Calls after a change that enumerate again.
    static constexpr int SettleCalls = 4;

private:
    Q_DISABLE_COPY(SerialPortScan)
    quint64 fingerprint(const QString &chosen);
    // Watches the folders that hold the chosen port and each link on the way
    // to its node (dropping the previous port's); false when one of them
    // cannot be watched.
    bool watchChosen(const QString &chosen);

    QList<QByteArray> m_folders;
    std::unique_ptr<FileWatch> m_watch;
    QList<int> m_folderWatches;
    QList<QByteArray> m_chosenFolders;
    QList<int> m_chosenWatches;
    bool m_chosenWatched = false;
    quint64 m_generation = 0;
    Enumerator m_enumerator;
    QStringList m_ports;
    quint64 m_fingerprint = 0;
    bool m_valid = false;
    int m_settle = 0;
    int m_enumerations = 0;
};
