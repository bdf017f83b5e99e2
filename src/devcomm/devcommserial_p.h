#pragma once

#include "devcomm/devcommtransport_p.h"
#include "devcomm/serialportscan.h"
#include "platform/serialline.h"

#include <QString>
#include <QStringList>

#include <memory>

class Megatec;

// The serial side of the link: the line with its settings, one Megatec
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
    // Lets go of the line (its exclusive use ends).
    void close() override;
    bool isOpen() const override;
    void poll() override;
    void send(const UpsCommand &command) override;

    SerialLine *line() const { return m_line.get(); }
    // The rate of the line (8N1 and no flow control always); an open line
    // switches at once.
    void setLine(int baud);

    // The chosen port name; empty or the translated "None": no port.
    QString chosenPort() const { return m_chosen; }
    void choosePort(const QString &name);
    // Empty, or starting with the translated "None": no port chosen.
    static bool isNoPort(const QString &name);
    static QString noPortText();
    // Why the chosen port did not open at the last attempt, naming those
    // that hold it where that can be told; empty when it opened or none is
    // chosen.
    QString openFailure() const;

    // The line's readyRead and failed.
    void read();
    void onLineFailed();

    // The port list (desktop program): scanPorts is true when the list
    // changed. The system's ports are enumerated only while the list is
    // wanted (the settings page shows it) or the chosen port is missing;
    // the chosen port is watched from the first scan on, and an open port
    // whose device has gone is closed as a lost link.
    bool scanPorts();
    QStringList portList() const;
    void setListWanted(bool wanted);
    // The scan's change notifier (-1: none yet, or no watch), and whether the
    // list of the last scan holds until it is readable or another port is
    // chosen (SerialPortScan::canRest).
    int scanNotifier() const { return m_scan ? m_scan->changeNotifier() : -1; }
    bool scanCanRest() const { return m_scan && m_scan->canRest(); }

private:
    SerialPortScan &scan();
    // Writes the driver's next command and tells the link.
    void writeNext();
    // The open line failed or its device vanished: it is closed as a lost
    // link, and the poll steps open it again once it is back.
    void portFailed();

    Megatec &m_driver;
    TransportEvents &m_events;
    std::unique_ptr<SerialLine> m_line;
    int m_baud = 2400;
    QString m_chosen;
    // The name of the port at the last attempt to open it.
    QString m_openName;
    // The ports present at the last scan, and the scan (made on first use).
    QStringList m_present;
    std::unique_ptr<SerialPortScan> m_scan;
    RepeatedFailures m_failures;
};
