#pragma once

#include "devcomm/devcommtransport_p.h"
#include "devcomm/serialportscan.h"

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <memory>

class Megatec;

// The serial side of the link: the port with its line settings, one Megatec
// command written per poll, the replies handed to the driver, the commands
// written and the replies taken told to the link, and the list of serial
// ports offered on the settings page.
class SerialTransport : public DevCommTransport
{
public:
    SerialTransport(Megatec &driver, TransportEvents &events);
    ~SerialTransport() override;

    // Opens the chosen port; nothing when no port is chosen.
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
    // Writes the driver's next command and tells the link.
    void writeNext();
    // Writes one command; false when the port object refused it.
    bool writeCommand(const QByteArray &command);
    // The open port failed or vanished: it is closed as a lost link, and the
    // poll steps open it again once it is back.
    void portFailed();

    Megatec &m_driver;
    TransportEvents &m_events;
    QSerialPort *m_port;
    QString m_chosen;
    // The name given to the port object at the last attempt to open it.
    QString m_openName;
    // The ports present at the last scan, and the scan (made on first use).
    QStringList m_present;
    std::unique_ptr<SerialPortScan> m_scan;
    RepeatedFailures m_failures;
};
