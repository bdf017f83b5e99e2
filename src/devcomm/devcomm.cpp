#include "devcomm/devcomm.h"
#include "devcomm/devcomm_p.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

#include <QSqlQuery>
#include <QTimer>
#include <QtDebug>

namespace {
constexpr int PollIntervalMs = 1500;
[[maybe_unused]] constexpr int PortScanIntervalMs = 250;
} // namespace

DevCommPrivate::DevCommPrivate(DevComm *devComm) : q(devComm)
{
    megatec = new Megatec;
    pollTimer = new QTimer;
    pollTimer->setTimerType(Qt::PreciseTimer);
    saveTimer = new QTimer;
#ifndef TOLVANE_SERVICE
    portScanTimer = new QTimer;
#endif
    settings = Settings::instance();
    serial = new QSerialPort;
}

DevCommPrivate::~DevCommPrivate()
{
    closeUsb();
    delete megatec;
    delete pollTimer;
    delete saveTimer;
#ifndef TOLVANE_SERVICE
    delete portScanTimer;
#endif
    delete serial;
}

unsigned int DevCommPrivate::checkedSaveCycle(const QVariant &stored)
{
    bool ok = false;
    const qlonglong value = stored.toLongLong(&ok);
    if (!ok || value < qlonglong(DevComm::MinSaveCycle) || value > qlonglong(DevComm::MaxSaveCycle)) {
        qWarning() << "DevComm: stored save cycle" << stored.toString() << "is outside"
                   << DevComm::MinSaveCycle << "to" << DevComm::MaxSaveCycle << "seconds; using"
                   << DevComm::DefaultSaveCycle;
        return DevComm::DefaultSaveCycle;
    }
    return unsigned(value);
}

void DevCommPrivate::loadSerialSettings()
{
    const QVariant storedBaud = settings->getSettings(Settings::UpsBaudRate);
    baud = storedBaud.toInt();
    if (baud <= 0) {
        if (!baudWarned)
            qWarning() << "DevComm: stored baud rate" << storedBaud.toString() << "is not usable; using 2400";
        baudWarned = true;
        baud = 2400;
    } else {
        baudWarned = false;
    }
    commType = settings->getSettings(Settings::UpsCommType).toInt();
    const QString port = settings->getSettings(Settings::UpsComPort).toString();
    if (port != comPortName)
        comFailures.forget();
    comPortName = port;

    serial->setBaudRate(baud, QSerialPort::AllDirections);
    serial->setParity(QSerialPort::NoParity);
    serial->setDataBits(QSerialPort::Data8);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    serial->setStopBits(QSerialPort::OneStop);
}

void DevCommPrivate::startSaveTimer()
{
    saveTimer->start(int(saveCycle * 1000));
}

void DevCommPrivate::resetData()
{
    megatec->reset();
    usbDataReset();
}

void DevCommPrivate::pollStep()
{
    pollTimer->start(PollIntervalMs);
    if (commType == DevComm::COM)
        pollCom();
    else
        pollUsb();
}

void DevCommPrivate::closeCom()
{
    if (!serial->isOpen())
        return;
    const bool wasOnline = megatec->isOnline();
    serial->close();
    pollTimer->stop();
    missedCount = 0;
    saveTimer->stop();
    resetData();
    raiseCommLost(wasOnline);
}

void DevCommPrivate::setCommLost()
{
    linkLost();
}

void DevCommPrivate::linkLost()
{
    const bool wasOnline = megatec->isOnline();
    missedCount = 0;
    saveTimer->stop();
    resetData();
    raiseCommLost(wasOnline);
}

void DevCommPrivate::raiseCommLost(bool wasOnline)
{
#ifndef TOLVANE_SERVICE
    Alarm *alarm = Alarm::instance();
    // A port that fails again each time it is opened must not add a row and
    // a mail every poll step.
    if (!wasOnline && alarm->alarmCodes().contains(Alarm::CommLost))
        return;
    alarm->clearAlarm();
    alarm->addAlarm(Alarm::CommLost);
#else
    Q_UNUSED(wasOnline)
#endif
}

void DevCommPrivate::linkBack()
{
    startSaveTimer();
    Alarm::instance()->delAlarm(Alarm::CommLost);
    Alarm::instance()->addEvent(Alarm::CommNormal);
}

bool DevCommPrivate::openLink(int type, const QString &devName)
{
    closeCom();
    if (type == DevComm::COM) {
#ifndef TOLVANE_SERVICE
        if (!isNoPort(devName) && devName != comPortName)
            settings->setSettings(Settings::UpsComPort, devName);
#endif
        // "None" is kept as no name, so that it still reads as no port once
        // the language (and with it the text) has changed.
        if (devName != comPortName)
            comFailures.forget(); // a failure of another port is no news of this one
        comPortName = isNoPort(devName) ? QString() : devName;
    }
    // Values read while the other transport was polling must neither stay
    // online nor be saved as readings of the new one.
    if (type != commType && megatec->isOnline())
        linkLost();
    commType = type;
#ifndef TOLVANE_SERVICE
    settings->setSettings(Settings::UpsCommType, type);
#endif
    pollStep();
    missedCount = 0;
    if (type == DevComm::COM && !isNoPort(comPortName) && !serial->isOpen()) {
        qWarning() << "DevComm: cannot open serial port" << comPortName << ":" << serial->errorString();
        return false;
    }
    return true;
}

DevComm::DevComm(QObject *parent) : QObject(parent), d(new DevCommPrivate(this))
{
    d->loadSerialSettings();
    d->initUsb();

    d->saveCycle = DevCommPrivate::checkedSaveCycle(d->settings->getSettings(Settings::UpsDataSaveCycle));

    connect(d->megatec, &Megatec::dataChanged, this, &DevComm::devDataChanged);
    connect(d->megatec, &Megatec::onlineChanged, this, &DevComm::onlineChanged);
    connect(d->serial, &QSerialPort::readyRead, this, &DevComm::onCOMReadyRead);
    // Queued: the port may be closed in reaction, which must not happen inside
    // the port's own notification.
    connect(d->serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { d->onComError(error); }, Qt::QueuedConnection);
    connect(d->pollTimer, &QTimer::timeout, this, &DevComm::onTimerPollingTimeout);
    connect(d->saveTimer, &QTimer::timeout, this, &DevComm::onTimerSaveTimeout);
#ifndef TOLVANE_SERVICE
    connect(d->portScanTimer, &QTimer::timeout, this, &DevComm::onTimerCOMTimeout);
#endif
}

DevComm::~DevComm()
{
    delete d;
}

DevComm *DevComm::instance()
{
    static DevComm *devComm = new DevComm;
    return devComm;
}

void DevComm::start()
{
#ifdef TOLVANE_SERVICE
    d->commType = d->settings->getSettings(Settings::UpsCommType).toInt();
    if (d->stopped) {
        d->stopped = false;
        const int dropped = d->megatec->dropUserCommands();
        if (dropped > 0)
            qInfo() << "DevComm:" << dropped << "UPS command(s) queued while the link was stopped were dropped";
    }
    d->pollStep();
#else
    const int type = d->settings->getSettings(Settings::UpsCommType).toInt();
    d->openLink(type, d->comPortName);
    d->portScanTimer->start(PortScanIntervalMs);
#endif
}

#ifdef TOLVANE_SERVICE
void DevComm::stop()
{
    d->stopped = true;
    d->pollTimer->stop();
    d->releaseUsb();
    d->serial->close();
    d->missedCount = 0;
    // The save timer goes on; it writes nothing while the link is offline.
    d->megatec->reset();
}
#endif

UpsData *DevComm::upsData()
{
    return d->megatec->upsData();
}

unsigned int DevComm::saveCycle() const
{
    return d->saveCycle;
}

int DevComm::baud() const
{
    return d->baud;
}

int DevComm::commType() const
{
    return d->commType;
}

bool DevComm::isOnline() const
{
    return d->megatec->isOnline();
}

void DevComm::onTimerPollingTimeout()
{
    d->pollStep();
}

void DevComm::onTimerSaveTimeout()
{
    if (!d->megatec->isOnline())
        return;
    const UpsData *data = d->megatec->upsData();
    QSqlQuery query;
    query.prepare(QStringLiteral("insert into %1(inputVol, outputVol, load, inputFreq, battVol, temperature) "
                                 "values(?, ?, ?, ?, ?, ?)")
                      .arg(Database::tableName(Database::TableDeviceData)));
    query.addBindValue(data->inputVol);
    query.addBindValue(data->outputVol);
    query.addBindValue(int(data->load));
    query.addBindValue(data->inputFreq);
    query.addBindValue(data->battVol);
    query.addBindValue(data->temperature);
    query.exec();
}

void DevComm::setShutdown(bool shutdown, int time)
{
    if (d->commType == COM)
        d->megatec->setShutdown(shutdown, time);
    else
        d->usbShutdown(shutdown, time);
}

void DevComm::setSelfTest(int type, int time)
{
    if (d->commType == COM)
        d->megatec->setSelfTest(type, time);
    else
        d->usbSelfTest(type, time);
}

#ifndef TOLVANE_SERVICE

QVariantMap DevComm::devData() const
{
    return d->megatec->devData();
}

QStringList DevComm::comPort() const
{
    return d->comPortList();
}

QString DevComm::usbVersion() const
{
    return d->usbVersion;
}

void DevComm::setSaveCycle(unsigned int sec)
{
    if (sec < MinSaveCycle || sec > MaxSaveCycle) {
        qWarning() << "DevComm: save cycle" << sec << "refused: it must lie between" << MinSaveCycle << "and"
                   << MaxSaveCycle << "seconds";
        return;
    }
    d->saveCycle = sec;
    if (d->saveTimer->isActive())
        d->startSaveTimer();
    d->settings->setSettings(Settings::UpsDataSaveCycle, sec);
}

bool DevComm::openDevice(int type, const QString &devName)
{
    return d->openLink(type, devName);
}

bool DevComm::openDevice(int type)
{
    return d->openLink(type, QString());
}

void DevComm::setBuzzer()
{
    if (d->commType == COM)
        d->megatec->setBuzzer();
    else
        d->usbBuzzer();
}

void DevComm::setBaud(int baud)
{
    if (baud == d->baud)
        return;
    if (baud <= 0) {
        qWarning() << "DevComm: baud rate" << baud << "refused";
        return;
    }
    d->baud = baud;
    if (d->commType == USB) {
        d->usbBaud(baud);
        return;
    }
    d->settings->setSettings(Settings::UpsBaudRate, baud);
    d->serial->setBaudRate(baud, QSerialPort::AllDirections);
}

void DevComm::onTimerCOMTimeout()
{
    d->scanPorts();
}

#endif

void DevComm::onCOMReadyRead()
{
    d->readCom();
}
