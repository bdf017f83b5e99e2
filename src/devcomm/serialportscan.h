#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The list of serial ports present, cheap to ask again and again.
//
// Enumerating the serial ports walks every tty device of the system (through
// udev) and costs milliseconds of CPU per call. ports() therefore first takes a
// fingerprint of the places where a serial port shows up (the names in
// /sys/class/tty; the change times of /dev, /dev/serial/by-id, by-path and the
// udev database; the chosen port's device node) and enumerates only when the
// fingerprint changed, and for a few calls after that, because udev may finish
// describing a new device a little after its node appears.
//
// The list also holds the chosen port when it names an existing character
// device by path and the system's list lacks it: pseudo-terminals and the
// links that socat or ser2net make are not serial ports to the enumeration.
class SerialPortScan
{
public:
    using Enumerator = std::function<QStringList()>;

    SerialPortScan();

    // The port names present now, in the system's order.
    QStringList ports(const QString &chosen);

    // Forgets the fingerprint: the next ports() enumerates.
    void invalidate();

    // Number of full enumerations so far.
    int enumerations() const { return m_enumerations; }

    // The default enumerator lists QSerialPortInfo::availablePorts().
    void setEnumerator(const Enumerator &enumerator);

    // Same port for QSerialPort: "/dev/ttyS0" and "ttyS0" are one port.
    static bool samePort(const QString &a, const QString &b);

    // Whether `name` (a path, or a name below /dev) is an existing character device.
    static bool isCharDevice(const QString &name);

    // Calls after a change that enumerate again.
    static constexpr int SettleCalls = 4;

private:
    quint64 fingerprint(const QString &chosen) const;

    Enumerator m_enumerator;
    QStringList m_ports;
    quint64 m_fingerprint = 0;
    bool m_valid = false;
    int m_settle = 0;
    int m_enumerations = 0;
};
