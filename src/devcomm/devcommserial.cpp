// The serial side of DevComm: opening the port, writing one Megatec command per
// poll, handing the replies to the driver, telling the link of each command
// written and each reply taken (the link counts what went unanswered), and the
// list of serial ports offered on the settings page.

#include "devcomm/devcommserial_p.h"

#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "log/logcategories.h"

#include <algorithm>

SerialTransport::SerialTransport(Megatec &driver, TransportEvents &events)
    : m_driver(driver), m_events(events), m_line(std::make_unique<SerialLine>())
{
}

SerialTransport::~SerialTransport() = default;

QString SerialTransport::noPortText()
{
    return DevComm::tr("None");
}

bool SerialTransport::isNoPort(const QString &name)
{
    return name.isEmpty() || name.startsWith(noPortText());
}

void SerialTransport::setLine(int baud)
{
    m_baud = baud;
    if (m_line->isOpen() && !m_line->setBaudRate(baud))
        qCWarning(lcDevComm) << "serial port" << m_openName << ":" << m_line->errorString();
}

void SerialTransport::choosePort(const QString &name)
{
    if (name != m_chosen)
        m_failures.forget(); // a failure of another port is no news of this one
    m_chosen = name;
}

bool SerialTransport::isOpen() const
{
    return m_line->isOpen();
}

bool SerialTransport::open()
{
    if (m_line->isOpen())
        return true;
    if (isNoPort(m_chosen))
        return false;
    m_openName = m_chosen;
    return m_line->open(m_chosen, m_baud);
}

QString SerialTransport::openFailure() const
{
    if (m_line->isOpen() || isNoPort(m_chosen))
        return QString();
    return m_line->failureWithHolders();
}

void SerialTransport::close()
{
    m_line->close();
}

void SerialTransport::poll()
{
    if (m_line->isOpen() && m_line->failure() == SerialLine::Failure::Broken) {
        // Failed since the last poll step (the device went away), and not
        // yet dealt with: a lost link, not a refused command.
        onLineFailed();
        return;
    }
    if (!m_line->isOpen()) {
        if (!open()) {
            if (!isNoPort(m_chosen))
                m_events.unopened();
            return; // tried again on the next poll step
        }
        m_driver.lineOpened();
        m_events.deviceOpened();
        // One command at a time from the very first: the next goes out once
        // this one has its reply or its time-out.
        m_events.lineStarted();
    } else if (m_failures.clear()) {
        // Open since the last poll step, and no error closed it.
        qCInfo(lcDevComm) << "serial port" << m_openName << "works again";
    }
    writeNext();
}

void SerialTransport::writeNext()
{
    // A command of a few bytes goes to the device at once, which takes it
    // whole on a working line; what it cannot take now follows as it can.
    if (!m_line->write(m_driver.nextCommand())) {
        if (m_failures.fail())
            qCWarning(lcDevComm) << "writing to serial port" << m_openName << "failed:" << m_line->errorString();
        m_events.writeFailed();
        m_line->close();
        return;
    }
    m_events.unanswered(m_driver.currentCommand() == Megatec::CmdQueryBase ? TransportEvents::Poll::StatusQuery
                                                                            : TransportEvents::Poll::Command);
}

void SerialTransport::read()
{
    const bool wasOnline = m_driver.isOnline();
    if (!m_driver.recvData(m_line->readAll()))
        return;
    m_events.answered(m_driver.currentCommand() == Megatec::CmdQueryBase, !wasOnline && m_driver.isOnline());
}

void SerialTransport::send(const UpsCommand &command)
{
    switch (command.kind) {
    case UpsCommand::SelfTest:
        m_driver.setSelfTest(command.value, command.time);
        break;
    case UpsCommand::Shutdown:
        m_driver.setShutdown(command.value != 0, command.time);
        break;
    case UpsCommand::Buzzer:
        m_driver.setBuzzer();
        break;
    case UpsCommand::Baud:
        setLine(command.value);
        break;
    }
}

void SerialTransport::onLineFailed()
{
    // Reading or writing failed, or the device went away (adapter unplugged,
    // pty closed). Told after the fact: the line may have been closed, or
    // closed and opened again, since.
    if (!m_line->isOpen() || m_line->failure() != SerialLine::Failure::Broken)
        return;
    if (m_failures.fail())
        qCWarning(lcDevComm) << "serial port" << m_openName << "failed:" << m_line->errorString()
                             << "- closed; it is opened again on each poll step";
    portFailed();
}

void SerialTransport::portFailed()
{
    m_line->close();
    m_events.deviceLost();
}

QStringList SerialTransport::portList() const
{
    QStringList list = m_present;
    if (isNoPort(m_chosen)) {
        list.prepend(noPortText());
        return list;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const QString &name) { return SerialPortScan::samePort(name, m_chosen); }),
               list.end());
    list.prepend(noPortText());
    list.prepend(m_chosen);
    return list;
}

SerialPortScan &SerialTransport::scan()
{
    if (!m_scan)
        m_scan = std::make_unique<SerialPortScan>();
    return *m_scan;
}

void SerialTransport::setListWanted(bool wanted)
{
    scan().setListWanted(wanted);
}

bool SerialTransport::scanPorts()
{
    const QStringList ports = scan().ports(isNoPort(m_chosen) ? QString() : m_chosen);
    const bool changed = ports != m_present;
    m_present = ports;
    // The open port's device itself tells whether it is there: the system's
    // list is not kept current while no one looks at it.
    if (m_line->isOpen() && !SerialPortScan::isCharDevice(m_openName)) {
        qCWarning(lcDevComm) << "serial port" << m_openName << "has vanished";
        portFailed();
    }
    return changed;
}
