// The serial side of DevComm: opening the port, writing one Megatec command per
// poll, handing the replies to the driver, counting unanswered commands, and
// the list of serial ports offered on the settings page.

#include "devcomm/devcommserial_p.h"

#include "devcomm/devcomm_p.h"
#include "driver/megatec/megatec.h"
#include "log/logcategories.h"

#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

SerialTransport::SerialTransport(DevCommPrivate &link) : m_link(link), m_port(new QSerialPort)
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
    if (m_link.policy.followsSettings) {
        // Each attempt takes the port, speed and link type the settings name now.
        m_link.loadSerialSettings();
        if (m_link.commType != DevComm::COM)
            return false; // the next poll step takes the USB side
    }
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
        m_link.deviceOpened();
        m_opening = true;
        m_link.pollStep(); // writes the first command
        m_opening = false;
        if (!m_port->isOpen())
            return; // that write failed
        m_link.startSaveTimer();
        m_link.pollTimer->start(m_link.pace.unansweredMs);
        m_link.clearMissed();
    } else if (!m_opening && m_failures.clear()) {
        // Open since the last poll step, and no error closed it.
        qCInfo(lcDevComm) << "serial port" << m_openName << "works again";
    }

    Megatec *megatec = m_link.megatec;
    const QByteArray command = megatec->nextCommand();
    if (!writeCommand(command)) {
        if (m_failures.fail())
            qCWarning(lcDevComm) << "writing to serial port" << m_openName << "failed:" << m_port->errorString();
        m_link.resetData();
        m_port->close();
        return;
    }
    // Silence costs every command. A status query that gets no reply that is
    // taken (none, or a refused one) costs itself only, while the other
    // replies still come: the link is lost after as many of them as silence
    // needs commands, the readings having gone stale meanwhile.
    const bool silent = m_link.unansweredOneTooMany();
    const bool noStatus =
        megatec->currentCommand() == Megatec::CmdQueryBase && m_link.oneTooMany(m_link.statusMissed);
    if (silent || noStatus)
        m_link.linkLost();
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
    Megatec *megatec = m_link.megatec;
    const bool wasOnline = megatec->isOnline();
    // What the port has taken in, at its size: readAll would reserve a
    // 16 KiB buffer for each reply of a few dozen bytes.
    if (!megatec->recvData(m_port->read(m_port->bytesAvailable())))
        return;
    m_link.missedCount = 0;
    if (megatec->currentCommand() == Megatec::CmdQueryBase)
        m_link.statusMissed = 0;
    if (!wasOnline && megatec->isOnline())
        m_link.linkBack();
    m_link.answered();
}

void SerialTransport::send(const UpsCommand &command)
{
    Megatec *megatec = m_link.megatec;
    switch (command.kind) {
    case UpsCommand::SelfTest:
        megatec->setSelfTest(command.value, command.time);
        break;
    case UpsCommand::Shutdown:
        megatec->setShutdown(command.value != 0, command.time);
        break;
    case UpsCommand::Buzzer:
        megatec->setBuzzer();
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
    m_link.closeCom();
    // The port comes back (the adapter is plugged in again) with no one to
    // choose it again: keep trying it at the pace of an unanswered poll.
    m_link.pollTimer->start(m_link.pace.unansweredMs);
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
