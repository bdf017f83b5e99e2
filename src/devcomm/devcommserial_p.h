#pragma once

#include "devcomm/devcommtransport_p.h"
#include "devcomm/serialportscan.h"

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <memory>

class DevCommPrivate;

// The serial side of the link: the port with its line settings, one Megatec
// command written per poll, the replies handed to the driver, unanswered
// commands counted, and the list of serial ports offered on the settings page.
class SerialTransport : public DevCommTransport
{
public:
    explicit SerialTransport(DevCommPrivate &link);
    ~SerialTransport() override;

    // Opens the chosen port (where the link follows the settings, the one
    // they name now); nothing when no port is chosen.
    bool open() override;
    void close() override;
    bool isOpen() const override;
    void poll() override;
    void send(const UpsCommand &command) override;

    QSerialPort *port() const { return m_port; }
    // 8 data bits, no parity, 1 stop bit, no flow control, `baud` both ways.
    void setLine(int baud);

    // The chosen port name; empty or the translated "None": no port.
    QString chosenPort() const { return m_chosen; }
    void choosePort(const QString &name);
    // Empty, or starting with the translated "None": no port chosen.
    static bool isNoPort(const QString &name);
    static QString noPortText();

    // The port's readyRead and errorOccurred.
    void read();
    void onError(QSerialPort::SerialPortError error);

    // The port list (desktop program): the ports present are watched from
    // the first scan on; scanPorts is true when the list changed.
    bool scanPorts();
    QStringList portList() const;
    // The scan's change notifier (-1: none yet, or no watch), and whether the
    // list of the last scan holds until it is readable or another port is
    // chosen (SerialPortScan::canRest).
    int scanNotifier() const { return m_scan ? m_scan->changeNotifier() : -1; }
    bool scanCanRest() const { return m_scan && m_scan->canRest(); }

private:
    // Writes one command; false when the port object refused it.
    bool writeCommand(const QByteArray &command);
    // The open port failed or vanished: it is closed as a lost link, and the
    // poll steps open it again once it is back.
    void portFailed();

    DevCommPrivate &m_link;
    QSerialPort *m_port;
    QString m_chosen;
    // The name given to the port object at the last attempt to open it.
    QString m_openName;
    // The ports present at the last scan, and the scan (made on first use).
    QStringList m_present;
    std::unique_ptr<SerialPortScan> m_scan;
    // The port is being opened (its first command goes out from a nested
    // poll step).
    bool m_opening = false;
    RepeatedFailures m_failures;
};
