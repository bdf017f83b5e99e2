// The serial side of DevComm: opening the port, writing one Megatec command per
// poll, handing the replies to the driver, telling the link of each command
// written and each reply taken (the link counts what went unanswered), and the
// list of serial ports offered on the settings page.

#include "devcomm/devcommserial_p.h"

#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "log/logcategories.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

SerialTransport::SerialTransport(Megatec &driver, TransportEvents &events)
    : m_driver(driver), m_events(events), m_port(new QSerialPort)
{
}

SerialTransport::~SerialTransport()
{
    delete m_port;
}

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
    m_port->setBaudRate(baud, QSerialPort::AllDirections);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->setStopBits(QSerialPort::OneStop);
}

void SerialTransport::choosePort(const QString &name)
{
    if (name != m_chosen)
        m_failures.forget(); // a failure of another port is no news of this one
    m_chosen = name;
}

bool SerialTransport::isOpen() const
{
    return m_port->isOpen();
}

bool SerialTransport::open()
{
    if (m_port->isOpen())
        return true;
    if (isNoPort(m_chosen))
        return false;
    m_openName = m_chosen;
    m_port->setPortName(m_chosen);
    return m_port->open(QIODevice::ReadWrite);
}

void SerialTransport::close()
{
    m_port->close();
}

void SerialTransport::poll()
{
    if (!m_port->isOpen()) {
        if (!open())
            return; // tried again on the next poll step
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
    const QByteArray command = m_driver.nextCommand();
    if (!writeCommand(command)) {
        if (m_failures.fail())
            qCWarning(lcDevComm) << "writing to serial port" << m_openName << "failed:" << m_port->errorString();
        m_events.writeFailed();
        m_port->close();
        return;
    }
    m_events.unanswered(m_driver.currentCommand() == Megatec::CmdQueryBase ? TransportEvents::Poll::StatusQuery
                                                                            : TransportEvents::Poll::Command);
}

bool SerialTransport::writeCommand(const QByteArray &command)
{
    // A command of a few bytes goes straight to the device, which takes it
    // whole on a working line: through the port object, each command would
    // switch its write notification on and off again, two more turns of the
    // event loop. Bytes the device did not take, and a failed write (which
    // the port object then reports as it does), go through the port object,
    // after anything it still holds.
    qint64 written = 0;
    if (m_port->bytesToWrite() == 0) {
        ssize_t n;
        do {
            n = ::write(m_port->handle(), command.constData(), size_t(command.size()));
        } while (n < 0 && errno == EINTR);
        written = qMax<qint64>(n, 0);
    }
    if (written == command.size())
        return true;
    if (m_port->write(command.constData() + written, command.size() - written) < 0)
        return false;
    // Out now rather than from a later turn of the event loop; what cannot
    // be written now still goes out once the port can take it.
    m_port->flush();
    return true;
}

void SerialTransport::read()
{
    const bool wasOnline = m_driver.isOnline();
    // What the port has taken in, at its size: readAll would reserve a
    // 16 KiB buffer for each reply of a few dozen bytes.
    if (!m_driver.recvData(m_port->read(m_port->bytesAvailable())))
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
        // An open port switches at once.
        m_port->setBaudRate(command.value, QSerialPort::AllDirections);
        break;
    }
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
{
    // Reading or writing failed, or the device went away (adapter unplugged,
    // pty closed): the port would report the same again and again.
    const bool failed = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
                        || error == QSerialPort::WriteError;
    if (!failed || !m_port->isOpen())
        return;
    if (m_failures.fail())
        qCWarning(lcDevComm) << "serial port" << m_openName << "failed:" << m_port->errorString()
                             << "- closed; it is opened again on each poll step";
    portFailed();
}

void SerialTransport::portFailed()
{
    m_port->close();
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

bool SerialTransport::scanPorts()
{
    if (!m_scan)
        m_scan = std::make_unique<SerialPortScan>();
    const QStringList ports = m_scan->ports(isNoPort(m_chosen) ? QString() : m_chosen);
    if (ports == m_present)
        return false;
    bool present = false;
    for (const QString &name : ports)
        present = present || SerialPortScan::samePort(name, m_openName);
    m_present = ports;
    if (m_port->isOpen() && !present) {
        qCWarning(lcDevComm) << "serial port" << m_openName << "has vanished";
        portFailed();
    }
    return true;
}
