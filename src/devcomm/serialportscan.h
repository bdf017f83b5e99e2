#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The list of serial ports present, cheap to ask again and again.
//
// Enumerating the serial ports walks every tty device of the system (through
// udev) and costs milliseconds of CPU per call. ports() enumerates only when
// something that a new or vanished port changes has changed since the last
// call, and for a few calls after that, because udev may finish describing a
// new device a little after its node appears:
// - the device folders (by default /dev, /dev/serial and the udev database),
//   watched with inotify; where inotify is not available, the change times of
//   these folders and the names in /sys/class/tty are compared instead;
// - the chosen port's device node (path, device number, inode), by stat.
//
// The list also holds the chosen port when it names an existing character
// device by path and the system's list lacks it: pseudo-terminals and the
// links that socat or ser2net make are not serial ports to the enumeration.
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
    bool isWatching() const { return m_inotify >= 0; }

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
    bool drainEvents();

    QList<QByteArray> m_folders;
    int m_inotify = -1;
    quint64 m_generation = 0;
    Enumerator m_enumerator;
    QStringList m_ports;
    quint64 m_fingerprint = 0;
    bool m_valid = false;
    int m_settle = 0;
    int m_enumerations = 0;
};
