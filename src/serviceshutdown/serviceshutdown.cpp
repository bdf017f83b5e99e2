#include "serviceshutdown/serviceshutdown.h"

#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "driver/megatec/megatec.h"
#include "platform/beattimer.h"
#include "platform/systempower.h"
#include "serviceshutdown/shutdownlink.h"
#include "serviceshutdown/shutdowntask.h"
#include "serviceshutdown/windowrecord.h"
#include "settings/settings.h"
#include "settings/storesetting.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr int TickMs = 1000;
// Every countdown is at least this long, and the capacity cut shortens to it.
constexpr int ShortestCountdown = 10;
// The UPS-off command goes out when this many seconds are left.
constexpr int UpsOffAt[] = {10, 2};

// Bits of the remembered fault (lastFault).
constexpr quint8 MainsFaultBit = 0x01;
constexpr quint8 BattLowBit = 0x02;

// The remembered form of a power state's faults.
quint8 faultBits(const PowerState &state)
{
    return quint8((state.mainsFailed ? MainsFaultBit : 0) | (state.battLow ? BattLowBit : 0));
}

// A countdown of `minutes`: 10 s for 0 or less, and no more than an int holds
// (a stored value out of range must not wrap into a negative countdown).
int countdownSeconds(int minutes)
{
    return minutes > 0 ? std::min(minutes, std::numeric_limits<int>::max() / 60) * 60 : ShortestCountdown;
}

// The wait for the command file: none (0) for 0 or less.
int waitSeconds(int minutes)
{
    return std::clamp(minutes, 0, std::numeric_limits<int>::max() / 60) * 60;
}

} // namespace

class ServiceShutdownPrivate
{
public:
    ServiceShutdownPrivate(ServiceShutdown *owner, ShutdownLink *upsLink);
    ~ServiceShutdownPrivate();

    void readSettings();
    // The decision on one power state of the UPS.
    void decide(const PowerState &state);
    // The program takes the link: the countdown of the record's fault goes on.
    void resume(const AlarmRecord &record);
    // The first status after the link was taken settles what resume left
    // open: a passed end, a passed UPS-off moment.
    void settleTake(const PowerState &state);
    // The UPS-off command, at its moments in the countdown.
    void sendUpsOff();
    void beginCountdown(int seconds);
    // A fault asks for a countdown of `seconds`: one starts when none runs
    // (mains return cancels it), a longer one is cut to it.
    void faultCountdown(int seconds);
    // Ends a countdown, its wait and its command run; tells the UPS to keep
    // its output on.
    void disarm();
    void startCommandRun();
    void saveWindowList();
    void shutdownSystem();
    // Whether a tick has anything to do: a countdown, a wait for the command
    // file, or the end of the command run to act on. The tick rests otherwise.
    bool tickHasWork() const { return countdown != 0 || execWait != 0 || execFinished; }

    ServiceShutdown *q;
    BeatTimer timer{TickMs};
    Settings *settings = nullptr;
    ShutdownLink *link = nullptr;
    // The link made here, when none was given.
    std::unique_ptr<ShutdownLink> ownLink;
    quint8 lastFault = 0;
    bool wendraOffEnable = false;
    bool autoSaveEnable = false;
    bool upsOffEnable = false;
    bool active = false;
    bool osOffEnable = false;
    bool execEnable = false;
    bool execFinished = false;
    int mainFaultOffTime = 0;
    int battLowOffTime = 0;
    int mainFaultOffCap = 0;
    int shutdownMode = 0;
    int upsOffTime = 0;
    int execTime = 0;
    int countdown = 0;
    int execWait = 0;
    QString execFile;
    // Number of the command run whose end counts; the end of any earlier run
    // (cancelled, or replaced by a newer one) is ignored.
    quint64 runNumber = 0;
    // The window record and the power-off have run for this countdown.
    bool osOffDone = false;
    // Left open by resume until the first status: a UPS-off moment passed,
    // the end of the countdown passed.
    bool upsOffPassed = false;
    bool endPassed = false;
    Clock clock;
};

ServiceShutdownPrivate::ServiceShutdownPrivate(ServiceShutdown *owner, ShutdownLink *upsLink)
    : q(owner)
    , settings(Settings::instance())
    , link(upsLink)
{
}

ServiceShutdownPrivate::~ServiceShutdownPrivate() = default;

void ServiceShutdownPrivate::readSettings()
{
    auto value = [this](Settings::SettingsType type) { return settings->getSettings(type); };
    wendraOffEnable = value(Settings::ShutdownEnable).toBool();
    mainFaultOffTime = value(Settings::ShutdownMainFaultTime).toInt();
    battLowOffTime = value(Settings::ShutdownBattLowTime).toInt();
    mainFaultOffCap = value(Settings::ShutdownMainFaultCap).toInt();
    shutdownMode = value(Settings::ShutdownMode).toInt();
    autoSaveEnable = value(Settings::ShutdownAutoSave).toBool();
    upsOffEnable = value(Settings::ShutdownUPSOff).toBool();
    upsOffTime = value(Settings::ShutdownUPSOffTime).toInt();
    execEnable = value(Settings::ShutdownExec).toBool();
    execTime = value(Settings::ShutdownExecTime).toInt();
    execFile = value(Settings::ShutdownExecFile).toString();
    osOffEnable = value(Settings::ShutdownOsOff).toBool();
}

void ServiceShutdownPrivate::decide(const PowerState &state)
{
    if (!wendraOffEnable)
        return;
    const quint8 fault = faultBits(state);
    const quint8 mains = fault & MainsFaultBit;
    const quint8 battLow = fault & BattLowBit;

    int minutes = 0;
    const bool mainsEdge = mains != (lastFault & MainsFaultBit) && mainFaultOffTime > 0;
    if (mainsEdge) {
        minutes = mainFaultOffTime;
        lastFault = quint8((lastFault & ~MainsFaultBit) | mains);
        if (mains && battLow != (lastFault & BattLowBit)) {
            lastFault = quint8((lastFault & ~BattLowBit) | battLow);
            minutes = std::min(battLowOffTime, mainFaultOffTime);
        }
    } else if (mains && (lastFault & MainsFaultBit) && battLow && !(lastFault & BattLowBit)) {
        // The battery runs low during a mains failure that was already taken:
        // a running countdown is shortened to the battery-low minutes.
        lastFault |= BattLowBit;
        countdown = std::min(countdown, countdownSeconds(battLowOffTime));
        return;
    } else {
        return;
    }

    if (mains || battLow) {
        faultCountdown(countdownSeconds(minutes));
        return;
    }
    if (active) {
        disarm();
        emit q->shutdownStarted(0);
    }
}

void ServiceShutdownPrivate::resume(const AlarmRecord &record)
{
    // The decision's conditions: the master switch, and mains edges taken.
    if (!wendraOffEnable || mainFaultOffTime <= 0)
        return;
    const PowerState recorded = Megatec::powerStateOf(Megatec::recordedStatus(record));
    const bool mains = recorded.mainsFailed;
    const bool battLow = recorded.battLow;
    lastFault = faultBits(recorded);
    const QDateTime failed = record.since(Alarm::MainsFault);
    // A low battery on its own started no countdown.
    if (!(mains || battLow) || !failed.isValid())
        return;

    // When the countdown of the program that held the link ends: the mains
    // minutes after the failure, or the battery-low minutes after the battery
    // ran low with it or during it, whichever comes first.
    QDateTime end = failed.addSecs(countdownSeconds(mainFaultOffTime));
    if (battLow) {
        const QDateTime low = std::max(record.since(Alarm::BattVolLow), failed);
        end = std::min(end, low.addSecs(countdownSeconds(battLowOffTime)));
    }
    if (!mains) {
        // The mains came back with the battery low: the countdown went on,
        // or, when it had run out by then, a new one started at the return.
        const QDateTime back = record.since(Alarm::MainsNormal);
        if (back.isValid() && back > failed && end < back)
            end = back.addSecs(countdownSeconds(mainFaultOffTime));
    }

    // Whole seconds, rounded down: the stored time is the failure's second
    // cut short, so each action comes at the first program's moment or
    // before, never after.
    const qint64 leftMs = clockNow(clock).msecsTo(end);
    const int left = leftMs > 0 ? int(std::min<qint64>(leftMs / 1000, std::numeric_limits<int>::max())) : 0;
    if (left == 0) {
        // Run out already: the end comes once the UPS confirms the fault, not
        // on a record that may be old (a machine started again after the
        // shutdown, the mains back meanwhile). As after a countdown that ran
        // out here, mains return still cancels the UPS-off command.
        if (countdown == 0)
            active = true;
        endPassed = true;
        upsOffPassed = upsOffEnable;
        return;
    }
    faultCountdown(left);
    // The ticks send the UPS-off command at 10 and at 2 seconds left; one
    // that has passed is made up.
    upsOffPassed = upsOffEnable && countdown < UpsOffAt[0] && countdown != UpsOffAt[1];
}

void ServiceShutdownPrivate::settleTake(const PowerState &state)
{
    // The end comes in the next tick.
    if (std::exchange(endPassed, false) && faultBits(state) != 0)
        faultCountdown(1);
    // A UPS switching its output off already has the command (the other
    // program sent it): sent again now, it would switch off later.
    if (std::exchange(upsOffPassed, false) && countdown != 0 && !state.outputSwitchingOff)
        sendUpsOff();
}

void ServiceShutdownPrivate::sendUpsOff()
{
    upsOffPassed = false;
    link->setShutdown(true, upsOffTime);
}

void ServiceShutdownPrivate::faultCountdown(int seconds)
{
    if (countdown == 0) {
        active = true;
        beginCountdown(seconds);
        emit q->shutdownStarted(seconds);
    } else if (countdown > seconds) {
        countdown = seconds;
    }
}

void ServiceShutdownPrivate::beginCountdown(int seconds)
{
    countdown = seconds;
    osOffDone = false;
    timer.wake();
}

void ServiceShutdownPrivate::disarm()
{
    countdown = 0;
    execWait = 0;
    active = false;
    execFinished = false;
    upsOffPassed = false;
    endPassed = false;
    ++runNumber;
    link->setShutdown(false, 0);
}

void ServiceShutdownPrivate::startCommandRun()
{
    execFinished = false;
    const quint64 run = ++runNumber;
    // The run deletes itself once it has finished.
    auto *task = new ShutDownTask(execFile);
    QObject::connect(task, &QThread::finished, q, [this, run] {
        if (run != runNumber)
            return;
        execFinished = true;
        timer.wake();
    });
    task->start(QThread::InheritPriority);
}

void ServiceShutdownPrivate::saveWindowList()
{
    WindowRecord::save(settings->dataPath() + QStringLiteral("/data/shutdown.log"));
}

void ServiceShutdownPrivate::shutdownSystem()
{
    SystemPower::instance()->powerOff();
}

ServiceShutdown::ServiceShutdown(QObject *parent)
    : ServiceShutdown(new DevCommShutdownLink, parent)
{
    d->ownLink.reset(d->link);
}

ServiceShutdown::ServiceShutdown(ShutdownLink *link, QObject *parent)
    : QObject(parent)
    , d(new ServiceShutdownPrivate(this, link))
{
    d->readSettings();
    d->lastFault = 0;
    connect(d->timer.timer(), &QTimer::timeout, this, &ServiceShutdown::onTimerTimeout);
    d->link->watch(
        this, [this] { onDevDataChanged(); }, [this](const AlarmRecord &record) { d->resume(record); });
}

ServiceShutdown::~ServiceShutdown()
{
    delete d;
}

ServiceShutdown *ServiceShutdown::instance()
{
    static ServiceShutdown *service = new ServiceShutdown;
    return service;
}

void ServiceShutdown::start()
{
    d->timer.startBeat();
    if (d->tickHasWork())
        d->timer.wake();
}

void ServiceShutdown::startShutdown(int minutes)
{
    if (d->countdown > 0)
        return;
    const int seconds = countdownSeconds(minutes);
    d->beginCountdown(seconds);
    emit shutdownStarted(seconds);
}

void ServiceShutdown::linkStopped()
{
    d->decide(PowerState{});
}

void ServiceShutdown::setClock(const Clock &clock)
{
    d->clock = clock;
}

void ServiceShutdown::onSettingsChanged()
{
    d->readSettings();
}

void ServiceShutdown::onDevDataChanged()
{
    // A lost link clears the UPS data block. That is no news from the UPS,
    // least of all mains return: a countdown goes on until the UPS answers.
    const PowerState state = d->link->powerState();
    if (!state.online)
        return;
    d->decide(state);
    d->settleTake(state);
}

void ServiceShutdown::onTimerTimeout()
{
    bool osOffDue = false;

    // The capacity cut, from a real reading only (a lost link reads as 0 %).
    if ((d->lastFault & MainsFaultBit) && d->countdown > ShortestCountdown) {
        const PowerState state = d->link->powerState();
        if (state.online && double(state.battCapacity) < double(d->mainFaultOffCap))
            d->countdown = ShortestCountdown;
    }

    if (d->countdown != 0) {
        if (d->upsOffEnable && std::find(std::begin(UpsOffAt), std::end(UpsOffAt), d->countdown) != std::end(UpsOffAt))
            d->sendUpsOff();
        --d->countdown;
        if (d->countdown == 0) {
            if (d->execEnable) {
                d->execWait = waitSeconds(d->execTime);
                d->startCommandRun();
            } else {
                osOffDue = true;
            }
        }
        emit shutdownTimeChanged(d->countdown);
    }

    if (d->execWait != 0) {
        --d->execWait;
        if (d->execWait == 0)
            osOffDue = true;
    }

    if (osOffDue || d->execFinished) {
        d->execFinished = false;
        if (d->osOffEnable && !d->osOffDone) {
            d->osOffDone = true;
            d->execWait = 0;
            d->saveWindowList();
            d->shutdownSystem();
        }
    }

    if (!d->tickHasWork())
        d->timer.rest();
}

// The properties, which the desktop program alone has.
#ifndef TOLVANE_SERVICE

bool ServiceShutdown::wendraOffEnable() const
{
    return d->wendraOffEnable;
}

void ServiceShutdown::setWendraOffEnable(bool enable)
{
    if (!storeSetting(d->wendraOffEnable, enable, Settings::ShutdownEnable) || enable)
        return;
    d->lastFault = 0;
    d->disarm();
    emit shutdownStarted(0);
}

int ServiceShutdown::mainFaultOffTime() const
{
    return d->mainFaultOffTime;
}

void ServiceShutdown::setMainFaultOffTime(int minutes)
{
    storeSetting(d->mainFaultOffTime, minutes, Settings::ShutdownMainFaultTime);
}

int ServiceShutdown::battLowOffTime() const
{
    return d->battLowOffTime;
}

void ServiceShutdown::setBattLowOffTime(int minutes)
{
    storeSetting(d->battLowOffTime, minutes, Settings::ShutdownBattLowTime);
}

int ServiceShutdown::mainFaultOffCap() const
{
    return d->mainFaultOffCap;
}

void ServiceShutdown::setMainFaultOffCap(int percent)
{
    storeSetting(d->mainFaultOffCap, percent, Settings::ShutdownMainFaultCap);
}

int ServiceShutdown::shutdownMode() const
{
    return d->shutdownMode;
}

void ServiceShutdown::setShutdownMode(int mode)
{
    storeSetting(d->shutdownMode, mode, Settings::ShutdownMode);
}

bool ServiceShutdown::autoSaveEnable() const
{
    return d->autoSaveEnable;
}

void ServiceShutdown::setAutoSaveEnable(bool enable)
{
    storeSetting(d->autoSaveEnable, enable, Settings::ShutdownAutoSave);
}

bool ServiceShutdown::upsOffEnable() const
{
    return d->upsOffEnable;
}

void ServiceShutdown::setUpsOffEnable(bool enable)
{
    storeSetting(d->upsOffEnable, enable, Settings::ShutdownUPSOff);
}

int ServiceShutdown::upsOffTime() const
{
    return d->upsOffTime;
}

void ServiceShutdown::setUpsOffTime(int minutes)
{
    storeSetting(d->upsOffTime, minutes, Settings::ShutdownUPSOffTime);
}

int ServiceShutdown::execEnable() const
{
    return d->execEnable ? 1 : 0;
}

void ServiceShutdown::setExecEnable(int enable)
{
    storeSetting(d->execEnable, enable != 0, Settings::ShutdownExec);
}

int ServiceShutdown::execTime() const
{
    return d->execTime;
}

void ServiceShutdown::setExecTime(int minutes)
{
    storeSetting(d->execTime, minutes, Settings::ShutdownExecTime);
}

QString ServiceShutdown::execFile() const
{
    return d->execFile;
}

void ServiceShutdown::setExecFile(const QString &file)
{
    storeSetting(d->execFile, file, Settings::ShutdownExecFile);
}

bool ServiceShutdown::osOffEnable() const
{
    return d->osOffEnable;
}

void ServiceShutdown::setOsOffEnable(bool enable)
{
    storeSetting(d->osOffEnable, enable, Settings::ShutdownOsOff);
}

#endif
