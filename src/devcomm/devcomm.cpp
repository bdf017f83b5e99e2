// The link manager: the transports, the poll and save timers, the link states
// and the save tick, and the public DevComm that hands the user's commands to
// the transport of the link.

#include "devcomm/devcomm.h"
#include "devcomm/devcomm_p.h"

#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "database/database.h"
#include "driver/megatec/megatec.h"
#include "log/logcategories.h"
#include "log/writehealth.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <cstddef>
#include <utility>

namespace {

// The link is lost on the first poll beyond this many unanswered ones in a
// row while online.
constexpr int MaxMissed = 8;

// What the two programs do differently on the link.
#ifdef TOLVANE_SERVICE
// The service leaves the device to its first poll step: when the desktop
// program runs as the service starts, the device is its alone. It writes no
// settings, shows nothing and copies the identity strings at its own lengths.
constexpr LinkPolicy Policy = {
    nullptr,        // clearAlarmsOnLoss
    false,          // opensUsbAtConstruction
    true,           // followsSettings
    {21, 15, 10, 10}, // usbStrings: serial, company, model, version
    nullptr,        // portScan
    nullptr,        // usbVersionChanged
};
#else
constexpr LinkPolicy Policy = {
    &Alarm::clearAlarm,
    true,  // opensUsbAtConstruction
    false, // followsSettings
    {21, 10, 20, 10},
    &DevComm::onTimerCOMTimeout,
    &DevComm::usbVersionChanged,
};
#endif

constexpr bool fits(int limit, std::size_t field)
{
    return limit > 0 && std::size_t(limit) < field;
}
static_assert(fits(Policy.usbStrings.serial, sizeof(UpsData::sn))
                  && fits(Policy.usbStrings.company, sizeof(UpsData::compName))
                  && fits(Policy.usbStrings.model, sizeof(UpsData::model))
                  && fits(Policy.usbStrings.version, sizeof(UpsData::version)),
              "every identity string must leave room for its terminator");

} // namespace

DevCommPrivate::DevCommPrivate(DevComm *devComm, const LinkPolicy &linkPolicy) : q(devComm), policy(linkPolicy)
{
    megatec = new Megatec;
    pollTimer = new QTimer;
    pollTimer->setTimerType(Qt::PreciseTimer);
    saveTimer = new QTimer;
    if (policy.portScan)
        portScanTimer = new QTimer;
    settings = Settings::instance();
    serial = std::make_unique<SerialTransport>(*megatec, *this);
    loadSerialSettings();
    usb = std::make_unique<UsbTransport>(*megatec, *this, policy.usbStrings);
    if (policy.opensUsbAtConstruction)
        usb->open();
    saveCycle = checkedSaveCycle(settings->getSettings(Settings::UpsDataSaveCycle));
}

DevCommPrivate::~DevCommPrivate()
{
    usb.reset();
    delete megatec;
    delete pollTimer;
    delete saveTimer;
    delete portScanTimer;
    delete portScanNotifier; // before the scan that owns its descriptor
    serial.reset();
}

DevCommTransport *DevCommPrivate::transport() const
{
    if (commType == DevComm::COM)
        return serial.get();
    return usb.get();
}

unsigned int DevCommPrivate::checkedSaveCycle(const QVariant &stored)
{
    bool ok = false;
    const qlonglong value = stored.toLongLong(&ok);
    if (!ok || value < qlonglong(DevComm::MinSaveCycle) || value > qlonglong(DevComm::MaxSaveCycle)) {
        qCWarning(lcDevComm) << "stored save cycle" << stored.toString() << "is outside" << DevComm::MinSaveCycle
                             << "to" << DevComm::MaxSaveCycle << "seconds; using" << DevComm::DefaultSaveCycle;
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
            qCWarning(lcDevComm) << "stored baud rate" << storedBaud.toString() << "is not usable; using 2400";
        baudWarned = true;
        baud = 2400;
    } else {
        baudWarned = false;
    }
    commType = settings->getSettings(Settings::UpsCommType).toInt();
    serial->choosePort(settings->getSettings(Settings::UpsComPort).toString());
    serial->setLine(baud);
}

void DevCommPrivate::startSaveTimer()
{
    saveTimer->start(int(saveCycle) * pace.saveCycleUnitMs);
}

void DevCommPrivate::resetData()
{
    megatec->reset();
    usb->forgetData();
}

void DevCommPrivate::pollStep()
{
    pollTimer->start(pace.unansweredMs);
    if (policy.followsSettings && commType == DevComm::COM && !serial->isOpen()) {
        loadSerialSettings();
        if (commType != DevComm::COM) {
            paceTake();
            return; // the next poll step takes the USB side
        }
    }
    transport()->poll();
    paceTake();
}

void DevCommPrivate::paceTake()
{
    // The other program lets go of the device at once when it is asked to;
    // a serial link without a port has nothing to wait for.
    if (!resumeOnOpen || transport()->isOpen() || !takeClock.isValid()
        || takeClock.elapsed() >= pace.takeRetryWindowMs
        || (commType == DevComm::COM && SerialTransport::isNoPort(serial->chosenPort())))
        return;
    pollTimer->start(pace.takeRetryMs);
}

void DevCommPrivate::deviceOpened()
{
    if (std::exchange(openFailures, 0) > MaxMissed)
        qCInfo(lcDevComm) << "serial port" << serial->chosenPort() << "opened";
    if (std::exchange(resumeOnOpen, false))
        resumeRecord();
}

void DevCommPrivate::unopened()
{
    // Counted as silence counts the polls without an answer, at the poll
    // pace: the quick attempts of a take count as often as those would.
    if (openFailures > 0 && unopenedClock.elapsed() < pace.unansweredMs - pace.takeRetryMs / 2)
        return;
    unopenedClock.start();
    if (++openFailures != MaxMissed + 1)
        return;
    qCWarning(lcDevComm).noquote() << QStringLiteral("serial port \"%1\" has not opened in %2 attempts: %3")
                                          .arg(serial->chosenPort())
                                          .arg(openFailures)
                                          .arg(serial->openFailure());
    raiseUnopened();
}

void DevCommPrivate::lineStarted()
{
    startSaveTimer();
    pollTimer->start(pace.unansweredMs);
    clearMissed();
}

void DevCommPrivate::unanswered(Poll poll)
{
    // Silence costs every command. A status query that gets no reply that is
    // taken (none, or a refused one) costs itself only, while the other
    // replies still come: the link is lost after as many of them as silence
    // needs commands, the readings having gone stale meanwhile.
    const bool silent = oneTooMany(missedCount);
    const bool noStatus = poll == Poll::StatusQuery && oneTooMany(statusMissed);
    if (!silent && !noStatus)
        return;
    if (poll == Poll::Read)
        qCWarning(lcDevComm) << "the USB device answered none of the last" << missedCount << "reads";
    linkLost();
}

void DevCommPrivate::answered(bool statusReply, bool cameOnline)
{
    missedCount = 0;
    if (statusReply)
        statusMissed = 0;
    if (cameOnline)
        linkBack();
    pollTimer->start(pace.answeredMs);
}

void DevCommPrivate::writeFailed()
{
    resetData();
}

void DevCommPrivate::deviceLost()
{
    linkLost();
    // The device comes back (the adapter is plugged in again) with no one to
    // choose it again: the poll steps keep trying it at the unanswered pace.
    pollTimer->start(pace.unansweredMs);
}

void DevCommPrivate::upsLost()
{
    resetData();
    recordedUp = false;
    Alarm::instance()->addAlarm(Alarm::CommLost);
}

void DevCommPrivate::versionChanged()
{
    if (policy.usbVersionChanged)
        emit(q->*policy.usbVersionChanged)();
}

bool DevCommPrivate::oneTooMany(int &count)
{
    return (megatec->isOnline() || recordedUp) && ++count > MaxMissed;
}

void DevCommPrivate::clearMissed()
{
    missedCount = 0;
    statusMissed = 0;
}

void DevCommPrivate::saveReading()
{
    // Only a reading the UPS gave since the last row: while it is silent for
    // a few polls, the values it gave last are no reading of now.
    if (!megatec->isOnline() || !std::exchange(freshReading, false))
        return;
    const UpsData *data = megatec->upsData();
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
    static WriteHealth readings(lcDevComm, QStringLiteral("readings to the database"));
    const bool stored = query.exec();
    readings.report(stored, query.lastError().text());
}

void DevCommPrivate::resumeRecord()
{
    if (megatec->isOnline())
        return;
    AlarmRecord record = AlarmRecord::read();
    // The rows the other program could not store yet are part of what it left.
    Alarm::instance()->takeWaitingRows(&record);
    Alarm::instance()->resume(record);
    megatec->resume(record);
    recordedUp = record.latest({Alarm::CommLost, Alarm::CommNormal}) == Alarm::CommNormal;
    emit takeNotifier.taken(record);
}

void DevCommPrivate::closeCom()
{
    if (!serial->isOpen())
        return;
    serial->close();
    pollTimer->stop();
    linkLost();
}

void DevCommPrivate::linkLost()
{
    const bool wasOnline = megatec->isOnline();
    clearMissed();
    saveTimer->stop();
    resetData();
    raiseCommLost(wasOnline);
}

void DevCommPrivate::raiseCommLost(bool wasOnline)
{
    // The link is down now, whatever the record said: the UPS answering
    // again is its return.
    recordedUp = false;
    if (!policy.clearAlarmsOnLoss)
        return;
    Alarm *alarm = Alarm::instance();
    // A port that fails again each time it is opened must not add a row and
    // a mail every poll step.
    if (!wasOnline && alarm->alarmCodes().contains(Alarm::CommLost))
        return;
    (alarm->*policy.clearAlarmsOnLoss)();
    alarm->addAlarm(Alarm::CommLost);
}

void DevCommPrivate::raiseUnopened()
{
    recordedUp = false;
    Alarm *alarm = Alarm::instance();
    if (alarm->alarmCodes().contains(Alarm::CommLost))
        return;
    if (resumeOnOpen) {
        const AlarmRecord record = AlarmRecord::read();
        if (record.isRaised(Alarm::CommLost)) {
            AlarmRecord lost;
            lost.addRow(Alarm::CommLost, record.since(Alarm::CommLost));
            alarm->resume(lost);
            return;
        }
    }
    if (policy.clearAlarmsOnLoss)
        (alarm->*policy.clearAlarmsOnLoss)();
    alarm->addAlarm(Alarm::CommLost);
}

void DevCommPrivate::linkBack()
{
    startSaveTimer();
    // Taken over from the other program while it was up: no return.
    if (!std::exchange(recordedUp, false)) {
        Alarm::instance()->delAlarm(Alarm::CommLost);
        Alarm::instance()->addEvent(Alarm::CommNormal);
    }
    if (std::exchange(firstReadingDue, false))
        saveReading();
}

void DevCommPrivate::pacePortScan()
{
    if (!portScanNotifier && serial->scanNotifier() >= 0) {
        portScanNotifier = new QSocketNotifier(serial->scanNotifier(), QSocketNotifier::Read);
        QObject::connect(portScanNotifier, &QSocketNotifier::activated, q, [this] { wakePortScan(); });
    }
    if (serial->scanCanRest()) {
        portScanTimer->stop();
        if (portScanNotifier)
            portScanNotifier->setEnabled(true);
    } else if (!portScanTimer->isActive()) {
        portScanTimer->start(pace.portScanMs);
    }
}

void DevCommPrivate::wakePortScan()
{
    // The scan runs at the next tick, not at once: however often the watch
    // fires, the ports are enumerated at most once a tick. The watch sleeps
    // until that scan has taken what it saw.
    if (portScanNotifier)
        portScanNotifier->setEnabled(false);
    if (portScanTimer && portScanNotifier && !portScanTimer->isActive())
        portScanTimer->start(pace.portScanMs);
}

bool DevCommPrivate::openLink(int type, const QString &portName)
{
    // "None" is kept as no name, so that it still reads as no port once the
    // language (and with it the text) has changed.
    if (type == DevComm::COM) {
        serial->choosePort(SerialTransport::isNoPort(portName) ? QString() : portName);
        wakePortScan();
    }
    openFailures = 0;
    // Values read while the other transport was polling must neither stay
    // online nor be saved as readings of the new one.
    if (type != commType && megatec->isOnline())
        linkLost();
    commType = type;
    pollStep();
    clearMissed();
    const QString chosen = serial->chosenPort();
    if (type == DevComm::COM && !SerialTransport::isNoPort(chosen) && !serial->isOpen()) {
        qCWarning(lcDevComm).noquote() << QStringLiteral("cannot open serial port \"%1\": %2")
                                              .arg(chosen, serial->openFailure());
        return false;
    }
    return true;
}

void DevCommPrivate::dropCommandsHeldWhileStopped()
{
    if (!stopped)
        return;
    stopped = false;
    const int dropped = megatec->dropUserCommands();
    if (dropped > 0)
        qCInfo(lcDevComm) << dropped << "UPS command(s) queued while the link was stopped were dropped";
}

DevComm::DevComm(QObject *parent) : QObject(parent), d(new DevCommPrivate(this, Policy))
{
    connect(d->megatec, &Megatec::dataChanged, this, &DevComm::devDataChanged);
    // The driver's data signal comes with each reading, and with the reset
    // that makes it offline.
    connect(d->megatec, &Megatec::dataChanged, this, [this] { d->freshReading = d->megatec->isOnline(); });
    connect(d->megatec, &Megatec::onlineChanged, this, &DevComm::onlineChanged);
    connect(d->serial->line(), &SerialLine::readyRead, this, &DevComm::onCOMReadyRead);
    // Queued: the line may be closed in reaction, which must not happen
    // inside its own notification.
    connect(d->serial->line(), &SerialLine::failed, this, [this] { d->serial->onLineFailed(); },
            Qt::QueuedConnection);
    // The program that ends lets go of the line, so that a pseudo-terminal
    // keeps no exclusive mode for it: on a quit of the event loop, and on the
    // signals that end a program without a handler of its own.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { d->serial->close(); });
    SerialLine::releaseAtTermination();
    connect(d->pollTimer, &QTimer::timeout, this, &DevComm::onTimerPollingTimeout);
    connect(d->saveTimer, &QTimer::timeout, this, &DevComm::onTimerSaveTimeout);
    if (d->portScanTimer)
        connect(d->portScanTimer, &QTimer::timeout, this, d->policy.portScan);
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
    d->dropCommandsHeldWhileStopped();
    // The link is taken once its device is open: until then the other
    // program may hold it, and store more.
    d->resumeOnOpen = true;
    d->takeClock.start();
    if (d->transport()->isOpen())
        d->deviceOpened();
    d->firstReadingDue = true;
    const int type = d->settings->getSettings(Settings::UpsCommType).toInt();
    if (d->policy.followsSettings) {
        // The poll steps open the port that the settings name when they try.
        d->commType = type;
        d->pollStep();
    } else {
        d->closeCom();
        d->openLink(type, d->serial->chosenPort());
    }
    if (d->portScanTimer)
        d->portScanTimer->start(d->pace.portScanMs);
}

QMetaObject::Connection DevComm::onLinkTaken(QObject *context, const std::function<void(const AlarmRecord &)> &handler)
{
    return connect(&d->takeNotifier, &LinkTakeNotifier::taken, context, handler);
}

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

PowerState DevComm::powerState() const
{
    return d->megatec->powerState();
}

void DevComm::onTimerPollingTimeout()
{
    d->pollStep();
}

void DevComm::onTimerSaveTimeout()
{
    d->saveReading();
}

void DevComm::setShutdown(bool shutdown, int time)
{
    d->transport()->send({UpsCommand::Shutdown, shutdown ? 1 : 0, time});
}

void DevComm::setSelfTest(int type, int time)
{
    d->transport()->send({UpsCommand::SelfTest, type, time});
}

void DevComm::onCOMReadyRead()
{
    d->serial->read();
}

// The members that only one of the programs has.
#ifndef TOLVANE_SERVICE

QVariantMap DevComm::devData() const
{
    return d->megatec->devData();
}

QStringList DevComm::comPort() const
{
    return d->serial->portList();
}

QString DevComm::usbVersion() const
{
    return d->usb->version();
}

void DevComm::setSaveCycle(unsigned int sec)
{
    if (sec < MinSaveCycle || sec > MaxSaveCycle) {
        qCWarning(lcDevComm) << "save cycle" << sec << "refused: it must lie between" << MinSaveCycle << "and"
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
    d->closeCom();
    if (type == COM && !SerialTransport::isNoPort(devName) && devName != d->serial->chosenPort())
        d->settings->setSettings(Settings::UpsComPort, devName);
    d->settings->setSettings(Settings::UpsCommType, type);
    return d->openLink(type, devName);
}

bool DevComm::openDevice(int type)
{
    return openDevice(type, QString());
}

void DevComm::setBuzzer()
{
    d->transport()->send({UpsCommand::Buzzer});
}

void DevComm::setBaud(int baud)
{
    if (baud == d->baud)
        return;
    if (baud <= 0) {
        qCWarning(lcDevComm) << "baud rate" << baud << "refused";
        return;
    }
    d->baud = baud;
    // Only a USB link leaves the stored rate and the serial line alone: the
    // adapter takes the new rate for this run.
    DevCommTransport *link = d->serial.get();
    if (d->commType == USB)
        link = d->usb.get();
    else
        d->settings->setSettings(Settings::UpsBaudRate, baud);
    link->send({UpsCommand::Baud, baud});
}

bool DevComm::portListShown() const
{
    return d->portListShown;
}

void DevComm::setPortListShown(bool shown)
{
    if (shown == d->portListShown)
        return;
    d->portListShown = shown;
    d->serial->setListWanted(shown);
    d->wakePortScan();
}

void DevComm::onTimerCOMTimeout()
{
    const bool changed = d->serial->scanPorts();
    d->pacePortScan();
    if (changed)
        emit comPortChanged();
}

#else

void DevComm::stop()
{
    d->stopped = true;
    d->pollTimer->stop();
    d->usb->close();
    d->serial->close();
    d->clearMissed();
    d->openFailures = 0;
    d->resumeOnOpen = false;
    // The save timer goes on; it writes nothing while the link is offline.
    d->megatec->reset();
    // Alarm rows that wait are stored by the program that takes the link.
    Alarm::instance()->leaveWaitingRows();
}

#endif
