#include "serviceshutdown/serviceshutdown.h"

#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "driver/megatec/megatec.h"
#include "handover/handoverfile.h"
#include "log/logcategories.h"
#include "platform/beattimer.h"
#include "platform/bootclock.h"
#include "platform/systempower.h"
#include "serviceshutdown/shutdownlink.h"
#include "serviceshutdown/shutdowntask.h"
#include "serviceshutdown/windowrecord.h"
#include "settings/settings.h"
#include "settings/storesetting.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr int TickMs = 1000;
// Every countdown is at least this long, and the capacity cut shortens to it.
constexpr int ShortestCountdown = 10;
// The UPS-off command goes out when this many seconds are left; bit i of the
// moments sent (upsOffSent) stands for UpsOffAt[i].
constexpr int UpsOffAt[] = {10, 2};
constexpr quint8 AllUpsOffMoments = 0x03;
// The moment at 2 s left, which follows the one at 10 s.
constexpr quint8 LastUpsOffMoment = 0x02;

// The bit of the UPS-off moment that a tick finding `left` seconds is at; 0
// for none.
quint8 upsOffMomentAt(int left)
{
    for (int i = 0; i < int(std::size(UpsOffAt)); ++i) {
        if (UpsOffAt[i] == left)
            return quint8(1u << i);
    }
    return 0;
}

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

// The UPS-off moments that lie behind a countdown with `left` seconds still
// to find by its ticks.
quint8 upsOffMomentsBefore(int left)
{
    quint8 moments = 0;
    for (int i = 0; i < int(std::size(UpsOffAt)); ++i) {
        if (UpsOffAt[i] > left)
            moments |= quint8(1u << i);
    }
    return moments;
}

// The number of ticks, the first `toTickMs` from now and then one a second,
// whose last falls at `toEndMs` from now or before it; 0 when even the first
// falls after it.
qint64 ticksUntil(qint64 toEndMs, qint64 toTickMs)
{
    return toEndMs < toTickMs ? 0 : (toEndMs - toTickMs) / TickMs + 1;
}

// The fault-started countdown as the program that holds the UPS link leaves
// it for the program that takes the link next (HandOverFile::Countdown).
// Moments are on the boot clock, so that neither a step of the wall clock nor
// a change of the time zone moves them.
struct CarriedCountdown
{
    enum Phase : quint8 {
        None = 0,     // no countdown that a fault started
        Counting = 1, // it runs, and reaches 0 at endMs
        Ending = 2,   // it has reached 0; the power-off waits for the command file until waitEndMs (-1: its end alone)
        Ended = 3,    // its end has been acted on
    };

    Phase phase = None;
    quint8 fault = 0;      // the remembered fault bits
    quint8 upsOffSent = 0; // the UPS-off moments whose command went out
    qint64 endMs = 0;
    qint64 waitEndMs = -1;

    static constexpr quint8 Version = 1;
    static constexpr int Size = 20;

    QByteArray encode() const
    {
        QByteArray bytes(Size, '\0');
        char *b = bytes.data();
        b[0] = char(Version);
        b[1] = char(phase);
        b[2] = char(fault);
        b[3] = char(upsOffSent);
        qToLittleEndian<qint64>(endMs, b + 4);
        qToLittleEndian<qint64>(waitEndMs, b + 12);
        return bytes;
    }

    // False for a record of another version or out of its range.
    static bool decode(const QByteArray &bytes, CarriedCountdown *countdown)
    {
        if (bytes.size() != Size || quint8(bytes.at(0)) != Version || quint8(bytes.at(1)) > Ended)
            return false;
        const char *b = bytes.constData();
        countdown->phase = Phase(quint8(b[1]));
        countdown->fault = quint8(b[2]) & (MainsFaultBit | BattLowBit);
        countdown->upsOffSent = quint8(b[3]) & AllUpsOffMoments;
        countdown->endMs = qFromLittleEndian<qint64>(b + 4);
        countdown->waitEndMs = qFromLittleEndian<qint64>(b + 12);
        return true;
    }

    bool operator==(const CarriedCountdown &other) const
    {
        return phase == other.phase && fault == other.fault && upsOffSent == other.upsOffSent
               && endMs == other.endMs && waitEndMs == other.waitEndMs;
    }
    bool operator!=(const CarriedCountdown &other) const { return !(*this == other); }
};

} // namespace

class ServiceShutdownPrivate
{
public:
    ServiceShutdownPrivate(ServiceShutdown *owner, ShutdownLink *upsLink);
    ~ServiceShutdownPrivate();

    void readSettings();
    // The decision on one power state of the UPS.
    void decide(const PowerState &state);
    // The program takes the link: a countdown that the program that held it
    // was running in this episode goes on; anything else starts afresh.
    void resume(const AlarmRecord &record);
    // What the program that held the link left: the hand-over state of this
    // boot, else what the alarm record says of a failure of this boot.
    // flagsKnown: whether the UPS-off moments sent are known.
    CarriedCountdown carriedCountdown(const AlarmRecord &record, bool *flagsKnown) const;
    CarriedCountdown countdownFromRecord(const AlarmRecord &record) const;
    // The first status after the link was taken settles what resume left
    // open: a passed end, a passed UPS-off moment.
    void settleTake(const PowerState &state);
    // The UPS-off command; `moments` are the moments it stands for.
    void sendUpsOff(quint8 moments);
    void beginCountdown(int seconds);
    // The countdown is set to `seconds`, its next tick `toTickMs` from now.
    void setCountdown(int seconds, qint64 toTickMs);
    // A fault asks for a countdown of `seconds`: one starts when none runs
    // (mains return cancels it), a longer one is cut to it.
    void faultCountdown(int seconds);
    // Ends a countdown, its wait and its command run; tells the UPS to keep
    // its output on.
    void disarm();
    // Forgets a fault-started countdown without a word to the UPS or to the
    // program that takes the link.
    void dropCountdown();
    void startCommandRun();
    void saveWindowList();
    void shutdownSystem();
    // Whether a tick has anything to do: a countdown, a wait for the command
    // file, or the end of the command run to act on. The tick rests otherwise.
    bool tickHasWork() const { return countdown != 0 || execWait != 0 || execFinished; }
    // Time until the next tick, which comes at the next beat.
    qint64 msToNextTick() const { return TickMs - timer.msSinceBeat(); }
    qint64 bootMs() const { return BootClock::instance()->msSinceBoot(); }

    // The countdown as the program that takes the link next should find it,
    // and its record in the hand-over state when it has changed.
    CarriedCountdown currentCarry() const;
    void storeCarry();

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
    // The countdown has reached 0 and the power-off waits for the command
    // file (until waitEndMs on the boot clock; -1: its end alone).
    bool endActionsDue = false;
    qint64 waitEndMs = -1;
    // When the countdown reaches 0, on the boot clock.
    qint64 endMs = 0;
    // The UPS-off moments of this countdown whose command went out.
    quint8 upsOffSent = 0;

    // This program holds the link (from its take until it is handed over):
    // it alone writes the hand-over state.
    bool holdsLink = false;
    // The record last written, while known.
    CarriedCountdown stored;
    bool storedKnown = false;

    // Left open by resume until the first status: UPS-off moments passed and
    // not (known to be) sent, the end of the countdown passed.
    quint8 upsOffOwed = 0;
    bool owedKnown = false;
    bool endPassed = false;
    // The record the end passed in: while it is open, the program that takes
    // the link next finds it as it was.
    CarriedCountdown passedEnd;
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
            // The battery-low minutes only while the UPS reports the battery
            // low: a low battery of an earlier fault that has cleared since
            // leaves this failure the mains minutes.
            if (battLow)
                minutes = std::min(battLowOffTime, mainFaultOffTime);
        }
    } else if (mains && (lastFault & MainsFaultBit) && battLow && !(lastFault & BattLowBit)) {
        // The battery runs low during a mains failure that was already taken:
        // a running countdown is shortened to the battery-low minutes.
        lastFault |= BattLowBit;
        const int seconds = countdownSeconds(battLowOffTime);
        if (countdown > seconds)
            setCountdown(seconds, msToNextTick());
        return;
    } else {
        return;
    }

    if (mains || battLow) {
        const int seconds = countdownSeconds(minutes);
        if (countdown == 0)
            qCInfo(lcServiceShutdown, "the UPS reports a %s: the shutdown countdown starts with %d s",
                   mains ? "mains failure" : "low battery", seconds);
        faultCountdown(seconds);
        return;
    }
    if (active) {
        qCInfo(lcServiceShutdown, "the mains is back: the countdown is cancelled");
        disarm();
        emit q->shutdownStarted(0);
    }
}

CarriedCountdown ServiceShutdownPrivate::countdownFromRecord(const AlarmRecord &record) const
{
    // A failure that is raised and began in this boot: a machine that
    // started on battery after an earlier countdown switched it off starts
    // a countdown of its own.
    CarriedCountdown carried;
    const QDateTime failed = record.since(Alarm::MainsFault);
    const QDateTime now = clockNow(clock);
    const qint64 nowMs = bootMs();
    if (!record.isRaised(Alarm::MainsFault) || !failed.isValid()
        || failed.addSecs(1) <= now.addMSecs(-nowMs))
        return carried;

    // When the countdown of the program that held the link ends: the mains
    // minutes after the failure, or the battery-low minutes after the
    // battery ran low with it or during it, whichever comes first. The
    // stored times are whole seconds cut short, so each moment comes at the
    // other program's moment or before it, never after.
    const PowerState recorded = Megatec::powerStateOf(Megatec::recordedStatus(record));
    QDateTime end = failed.addSecs(countdownSeconds(mainFaultOffTime));
    if (recorded.battLow) {
        const QDateTime low = std::max(record.since(Alarm::BattVolLow), failed);
        end = std::min(end, low.addSecs(countdownSeconds(battLowOffTime)));
    }
    carried.phase = CarriedCountdown::Counting;
    carried.fault = faultBits(recorded);
    carried.endMs = nowMs + now.msecsTo(end);
    return carried;
}

CarriedCountdown ServiceShutdownPrivate::carriedCountdown(const AlarmRecord &record, bool *flagsKnown) const
{
    HandOverFile::Records records;
    const HandOverFile::Found found = HandOverFile(HandOverFile::pathIn(settings->dataPath())).read(&records);
    CarriedCountdown carried;
    if (found == HandOverFile::Found::ThisBoot
        && CarriedCountdown::decode(records.value(HandOverFile::Countdown), &carried)) {
        *flagsKnown = true;
        return carried;
    }
    // No word of this boot from the program that held the link (it could
    // not write it, or an older build held the link): the alarm record is
    // all there is, read against the wall clock.
    *flagsKnown = false;
    return countdownFromRecord(record);
}

void ServiceShutdownPrivate::resume(const AlarmRecord &record)
{
    holdsLink = true;
    storedKnown = false;
    upsOffOwed = 0;
    endPassed = false;
    // A fresh start unless the countdown goes on: the first status is an edge.
    lastFault = 0;
    if (!wendraOffEnable || mainFaultOffTime <= 0) {
        storeCarry();
        return;
    }

    bool flagsKnown = false;
    const CarriedCountdown carried = carriedCountdown(record, &flagsKnown);
    if (carried.phase == CarriedCountdown::None) {
        storeCarry();
        return;
    }
    lastFault = carried.fault;
    owedKnown = flagsKnown;

    if (carried.phase == CarriedCountdown::Ended) {
        // Its end has been acted on: nothing is done again. As after a
        // countdown that ran out here, mains return still cancels the UPS-off
        // command.
        qCInfo(lcServiceShutdown, "the countdown of the program that held the UPS link has ended");
        if (countdown == 0)
            active = true;
        osOffDone = true;
        storeCarry();
        return;
    }

    const qint64 now = bootMs();
    const qint64 toTick = msToNextTick();
    // No longer than a countdown of the settings, whatever the record says.
    const int most = countdownSeconds(mainFaultOffTime);
    const qint64 ticks = carried.phase == CarriedCountdown::Counting ? ticksUntil(carried.endMs - now, toTick) : 0;
    if (ticks == 0) {
        // Run out already: the end comes once the UPS confirms the fault, not
        // on a record that may be stale (the mains back meanwhile). As after
        // a countdown that ran out here, mains return still cancels the
        // UPS-off command.
        qCInfo(lcServiceShutdown, "the countdown of the program that held the UPS link has run out; its end comes "
                                  "once the UPS still reports the fault");
        if (countdown == 0)
            active = true;
        endPassed = true;
        passedEnd = carried;
        if (carried.phase == CarriedCountdown::Counting)
            upsOffOwed = upsOffEnable ? quint8(AllUpsOffMoments & ~carried.upsOffSent) : 0;
        storeCarry();
        return;
    }

    const int seconds = int(std::min<qint64>(ticks, most));
    faultCountdown(seconds);
    if (active && countdown == seconds) {
        if (seconds == ticks)
            endMs = carried.endMs;
        upsOffSent = carried.upsOffSent;
    }
    qCInfo(lcServiceShutdown, "the countdown of the program that held the UPS link goes on: %d s left", countdown);
    // The ticks send the UPS-off command at 10 and at 2 seconds left; one
    // whose moment has passed unsent is made up.
    upsOffOwed = upsOffEnable ? quint8(upsOffMomentsBefore(countdown) & ~upsOffSent) : 0;
    storeCarry();
}

void ServiceShutdownPrivate::settleTake(const PowerState &state)
{
    if (std::exchange(endPassed, false) && faultBits(state) != 0) {
        if (passedEnd.phase == CarriedCountdown::Ending) {
            // The command file ran in the other program: the power-off comes
            // when its wait runs out, or at once when that wait could only
            // end with the command, whose end cannot be seen from here.
            // No longer than a wait of the settings.
            const qint64 ticks = passedEnd.waitEndMs < 0
                                     ? 1
                                     : std::max<qint64>(1, ticksUntil(passedEnd.waitEndMs - bootMs(), msToNextTick()));
            execWait = int(std::min<qint64>(ticks, std::max(1, waitSeconds(execTime))));
            waitEndMs = passedEnd.waitEndMs;
            endActionsDue = true;
            osOffDone = false;
            timer.wake();
        } else {
            // The end comes in the next tick.
            faultCountdown(1);
        }
    }
    const quint8 owed = std::exchange(upsOffOwed, 0);
    if (owed == 0 || countdown == 0)
        return;
    // A UPS switching its output off already has the command: sent again
    // now, it would switch off later. That tells nothing of the one at 2 s
    // left, which follows the one at 10 s: owed, it is made up.
    const bool twoSecondsOwed = owedKnown && (owed & LastUpsOffMoment);
    if (!state.outputSwitchingOff || twoSecondsOwed)
        sendUpsOff(owed);
    else
        upsOffSent |= owed;
}

void ServiceShutdownPrivate::sendUpsOff(quint8 moments)
{
    upsOffOwed = 0;
    upsOffSent |= moments;
    link->setShutdown(true, upsOffTime);
}

void ServiceShutdownPrivate::faultCountdown(int seconds)
{
    if (countdown == 0) {
        active = true;
        beginCountdown(seconds);
        emit q->shutdownStarted(seconds);
    } else if (countdown > seconds) {
        setCountdown(seconds, msToNextTick());
    }
}

void ServiceShutdownPrivate::beginCountdown(int seconds)
{
    setCountdown(seconds, msToNextTick());
    osOffDone = false;
    endActionsDue = false;
    upsOffSent = 0;
    timer.wake();
}

void ServiceShutdownPrivate::setCountdown(int seconds, qint64 toTickMs)
{
    countdown = seconds;
    // The tick that finds 1 left ends it: the next tick finds `seconds`.
    endMs = bootMs() + toTickMs + qint64(seconds - 1) * TickMs;
}

void ServiceShutdownPrivate::disarm()
{
    dropCountdown();
    link->setShutdown(false, 0);
}

void ServiceShutdownPrivate::dropCountdown()
{
    countdown = 0;
    execWait = 0;
    active = false;
    execFinished = false;
    endActionsDue = false;
    upsOffOwed = 0;
    endPassed = false;
    ++runNumber;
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

CarriedCountdown ServiceShutdownPrivate::currentCarry() const
{
    CarriedCountdown carry;
    // A countdown of the scheduler's is each program's own.
    if (!active)
        return carry;
    if (endPassed)
        return passedEnd;
    carry.fault = lastFault;
    carry.upsOffSent = upsOffSent;
    if (countdown > 0) {
        carry.phase = CarriedCountdown::Counting;
        carry.endMs = endMs;
    } else if (endActionsDue) {
        carry.phase = CarriedCountdown::Ending;
        carry.waitEndMs = waitEndMs;
    } else {
        carry.phase = CarriedCountdown::Ended;
    }
    return carry;
}

void ServiceShutdownPrivate::storeCarry()
{
    if (!holdsLink)
        return;
    const CarriedCountdown carry = currentCarry();
    if (storedKnown && carry == stored)
        return;
    if (HandOverFile(HandOverFile::pathIn(settings->dataPath())).write(HandOverFile::Countdown, carry.encode())) {
        stored = carry;
        storedKnown = true;
    }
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
    // The program that takes the link goes on with the countdown from the
    // hand-over state as this program left it: neither the UPS nor that
    // state hears of the end of it here.
    d->holdsLink = false;
    d->storedKnown = false;
    d->lastFault = 0;
    if (!d->active)
        return;
    d->dropCountdown();
    emit shutdownStarted(0);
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
    d->storeCarry();
}

void ServiceShutdown::onTimerTimeout()
{
    bool osOffDue = false;

    // The capacity cut, from a capacity the link has read: a lost link, or
    // one taken over before the UPS gave its capacity, knows none.
    if ((d->lastFault & MainsFaultBit) && d->countdown > ShortestCountdown) {
        const PowerState state = d->link->powerState();
        if (state.online && state.capacityKnown && double(state.battCapacity) < double(d->mainFaultOffCap))
            d->setCountdown(ShortestCountdown, 0);
    }

    if (d->countdown != 0) {
        // Each moment once, also when a take found it sent already.
        const quint8 moment = upsOffMomentAt(d->countdown);
        if (d->upsOffEnable && moment != 0 && !(d->upsOffSent & moment))
            d->sendUpsOff(moment);
        --d->countdown;
        if (d->countdown == 0) {
            if (d->execEnable) {
                d->execWait = waitSeconds(d->execTime);
                // The wait runs out in the tick that brings it to 0.
                d->waitEndMs = d->execWait > 0 ? d->bootMs() + qint64(d->execWait - 1) * TickMs : -1;
                d->endActionsDue = true;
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
        d->endActionsDue = false;
        if (d->osOffEnable && !d->osOffDone) {
            d->osOffDone = true;
            d->execWait = 0;
            d->saveWindowList();
            d->shutdownSystem();
        }
    }

    d->storeCarry();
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
    d->storeCarry();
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
