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
        pollStep(); // writes the first command
        if (!serial->isOpen())
            return; // that write failed
        startSaveTimer();
        pollTimer->start(PollIntervalMs);
        missedCount = 0;
    }

    const QByteArray command = megatec->nextCommand();
    if (serial->write(command) < 0) {
        qWarning() << "DevComm: writing to serial port" << comOpenName << "failed:" << serial->errorString();
        resetData();
        serial->close();
        return;
    }
    if (megatec->isOnline() && ++missedCount > MaxMissed)
        setCommLost();
}

void DevCommPrivate::readCom()
{
    const bool wasOnline = megatec->isOnline();
    if (!megatec->recvData(serial->readAll()))
        return;
    missedCount = 0;
    if (!wasOnline && megatec->isOnline())
        linkBack();
    pollTimer->start(AnswerIntervalMs);
}

void DevCommPrivate::onComError(QSerialPort::SerialPortError error)
{
    // The device went away (adapter unplugged, pty closed): the port would
    // report the same error again and again, so it is closed at once.
    if (error != QSerialPort::ResourceError || !serial->isOpen())
        return;
    qWarning() << "DevComm: serial port" << comOpenName << "is gone:" << serial->errorString();
#ifdef TOLVANE_SERVICE
    // Nobody is there to choose the port again: the poll steps go on and
    // open it once it is back.
    resetData();
    serial->close();
#else
    // As a port that vanished from the list: closed until chosen again.
    closeCom();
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
        closeCom();
    }
    emit q->comPortChanged();
}

#endif
