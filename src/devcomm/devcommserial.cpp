// The serial side of DevComm: opening the port, writing one Megatec command per
// poll, handing the replies to the driver, counting unanswered commands, and
// the list of serial ports offered on the settings page.

#include "devcomm/devcomm.h"
#include "devcomm/devcomm_p.h"

#include "driver/megatec/megatec.h"

#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace {
constexpr int AnswerIntervalMs = 100;
constexpr int PollIntervalMs = 1500;
// The link is lost on the first command written beyond this many unanswered ones.
constexpr int MaxMissed = 8;
} // namespace

QString DevCommPrivate::noPortText()
{
    return DevComm::tr("None");
}

bool DevCommPrivate::isNoPort(const QString &name)
{
    return name.isEmpty() || name.startsWith(noPortText());
}

void DevCommPrivate::pollCom()
{
    if (!serial->isOpen()) {
#ifdef TOLVANE_SERVICE
        // Each attempt takes the port, speed and link type the settings name now.
        loadSerialSettings();
        if (commType != DevComm::COM)
            return; // the next poll step takes the USB side
#endif
        if (isNoPort(comPortName))
            return;
        comOpenName = comPortName;
        serial->setPortName(comPortName);
        if (!serial->open(QIODevice::ReadWrite))
            return; // tried again on the next poll step
        statusAsked = false;
        statusMissed = false;
        comOpening = true;
        pollStep(); // writes the first command
        comOpening = false;
        if (!serial->isOpen())
            return; // that write failed
        startSaveTimer();
        pollTimer->start(PollIntervalMs);
        missedCount = 0;
    } else if (!comOpening && comFailures.clear()) {
        // Open since the last poll step, and no error closed it.
        qInfo() << "DevComm: serial port" << comOpenName << "works again";
    }

    // A status query still without a reply that was taken has gone unanswered.
    if (statusAsked)
        statusMissed = true;
    const QByteArray command = megatec->nextCommand();
    statusAsked = megatec->currentCommand() == Megatec::CmdQueryBase;
    if (serial->write(command) < 0) {
        if (comFailures.fail())
            qWarning() << "DevComm: writing to serial port" << comOpenName << "failed:" << serial->errorString();
        resetData();
        serial->close();
        return;
    }
    // The command goes out now rather than from a later turn of the event
    // loop (one wakeup less per command). What cannot be written now still
    // goes out once the port can take it.
    serial->flush();
    if (megatec->isOnline() && ++missedCount > MaxMissed)
        setCommLost();
}

void DevCommPrivate::readCom()
{
    const bool wasOnline = megatec->isOnline();
    if (!megatec->recvData(serial->readAll()))
        return;
    if (megatec->currentCommand() == Megatec::CmdQueryBase) {
        statusAsked = false;
        statusMissed = false;
    }
    // While the status goes unanswered (no reply, or a refused one), the
    // other replies do not keep the link up: the readings would go stale.
    if (!statusMissed)
        missedCount = 0;
    if (!wasOnline && megatec->isOnline())
        linkBack();
    pollTimer->start(AnswerIntervalMs);
}

void DevCommPrivate::onComError(QSerialPort::SerialPortError error)
{
    // Reading or writing failed, or the device went away (adapter unplugged,
    // pty closed): the port would report the same again and again.
    const bool portFailed = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
                            || error == QSerialPort::WriteError;
    if (!portFailed || !serial->isOpen())
        return;
    if (comFailures.fail())
        qWarning() << "DevComm: serial port" << comOpenName << "failed:" << serial->errorString()
                   << "- closed; it is opened again on each poll step";
    comPortFailed();
}

void DevCommPrivate::comPortFailed()
{
#ifdef TOLVANE_SERVICE
    resetData();
    serial->close();
#else
    closeCom();
    // The port comes back (the adapter is plugged in again) with no one to
    // choose it again: keep trying it at the pace of an unanswered poll.
    pollTimer->start(PollIntervalMs);
#endif
}

#ifndef TOLVANE_SERVICE

QStringList DevCommPrivate::comPortList() const
{
    QStringList list = comPorts;
    if (isNoPort(comPortName)) {
        list.prepend(noPortText());
        return list;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const QString &name) { return SerialPortScan::samePort(name, comPortName); }),
               list.end());
    list.prepend(noPortText());
    list.prepend(comPortName);
    return list;
}

void DevCommPrivate::scanPorts()
{
    const QStringList ports = portScan.ports(isNoPort(comPortName) ? QString() : comPortName);
    if (ports == comPorts)
        return;
    bool present = false;
    for (const QString &name : ports)
        present = present || SerialPortScan::samePort(name, comOpenName);
    comPorts = ports;
    if (serial->isOpen() && !present) {
        qWarning() << "DevComm: serial port" << comOpenName << "has vanished";
        comPortFailed();
    }
    emit q->comPortChanged();
}

#endif
