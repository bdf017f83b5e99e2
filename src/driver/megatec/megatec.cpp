#include "driver/megatec/megatec.h"

#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "database/database.h"
#include "log/logcategories.h"
#include "settings/settings.h"

#include <QFile>
#include <QList>
#include <QLocale>
#include <QSqlQuery>
#include <QVector>
#include <QtMath>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int rxSize = 128;
constexpr char CR = '\r';
constexpr int historySize = 60;

// The desktop program keeps the live data map and the voltage histories that
// its pages show; the service program has no pages and keeps none.
#ifdef TOLVANE_SERVICE
constexpr bool KeepsLiveData = false;
#else
constexpr bool KeepsLiveData = true;
#endif

struct QueuedCommand
{
    int cmd;
    QByteArray bytes;
};

struct SelfTestSample
{
    qint64 elapsed;
    quint16 load;
    quint16 capacity;
};

// A number field that does not convert, or that is not a finite number a
// float can hold, reads as 0.
float toFloatField(const QStringRef &field)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok || !qIsFinite(value) || value > FLT_MAX || value < -FLT_MAX)
        return 0.0f;
    return float(value);
}

quint16 toUShortField(const QStringRef &field, int base = 10)
{
    bool ok = false;
    const uint value = field.toUInt(&ok, base);
    if (!ok || value > 0xFFFF)
        return 0;
    return quint16(value);
}

int toIntField(const QStringRef &field)
{
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    return ok ? value : 0;
}

// A reply line as text, one character for each of its bytes: a NUL is a
// byte like any other (QString::fromLatin1 of the QByteArray alone stops at
// the first one), so a NUL inside a field makes that field one that does not
// convert and the length checked is the length parsed.
QString replyText(const QByteArray &line)
{
    return QString::fromLatin1(line.constData(), line.size());
}

// The space-separated fields between a reply's first byte and its CR, as
// views into `text`, the reply as text: numbers convert from views without a
// copy of each field.
QVector<QStringRef> fieldsOf(const QString &text)
{
    return text.midRef(1, text.size() - 2).split(QLatin1Char(' '));
}

// Copies `count` bytes of `line` from `from` to the start of a text field; the
// rest of the field keeps what it held.
template<size_t N>
void copyText(char (&field)[N], const QByteArray &line, int from, int count)
{
    static_assert(N > 0, "text field");
    const int n = qMin(count, int(N) - 1);
    std::memcpy(field, line.constData() + from, size_t(n));
}

// Replaces a text field with `text`, cut to what the field holds.
template<size_t N>
void storeText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min(N - 1, size_t(text.size())));
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

// What one status bit means: the key that shows it in the live data map, the
// alarm calls (the code raised while it is set, the one raised once it
// clears; a set bit is either an alarm or an event) and the flag of the power
// state it makes, if any.
struct StatusBitMeaning
{
    quint8 mask;
    const char *dataKey;
    int setCode;
    int clearCode;
    bool setIsAlarm;
    bool PowerState::*power;
};

// The status bits, bit 0 first. Bit 2 reads as boost/buck on a standby UPS
// (bit 4 set) and as bypass on an on-line UPS; bit 4 raises nothing.
const StatusBitMeaning statusBits[8] = {
    {Megatec::StatusMainsFault, "mainsFault", Alarm::MainsFault, Alarm::MainsNormal, true, &PowerState::mainsFailed},
    {Megatec::StatusBattLow, "battLowVol", Alarm::BattVolLow, Alarm::BattVolNormal, true, &PowerState::battLow},
    {Megatec::StatusBypass, "bypassStart", Alarm::BypassSupply, Alarm::RecSupply, false, nullptr},
    {Megatec::StatusUPSFault, "UPSFault", Alarm::UPSFault, Alarm::UPSNormal, true, nullptr},
    {Megatec::StatusStandby, "workState", -1, -1, false, nullptr},
    {Megatec::StatusSelfTest, "selfTest", Alarm::SelfTest, Alarm::SelfTestFinished, false, nullptr},
    {Megatec::StatusShutdown, "powerOff", Alarm::InPowerOff, Alarm::NotInPowerOff, false,
     &PowerState::outputSwitchingOff},
    {Megatec::StatusBeeper, "buzzer", Alarm::BuzzerOn, Alarm::BuzzerOff, false, nullptr},
};
const StatusBitMeaning boostOrBuck = {Megatec::StatusBypass, "bypassStart", Alarm::BoostOrBuck,
                                      Alarm::BoostOrBuckReturn, false, nullptr};

// The meaning of the status bit `bit` in the status byte `status`.
const StatusBitMeaning &meaningOf(int bit, quint8 status)
{
    return (bit == 2 && (status & Megatec::StatusStandby)) ? boostOrBuck : statusBits[bit];
}

} // namespace

class MegatecPrivate
{
public:
    explicit MegatecPrivate(Megatec *megatec);

    using Parser = bool (MegatecPrivate::*)(const QByteArray &line);
    struct ReplyForm
    {
        int cmd;
        const char *firstBytes;
        int length;
        Parser parse;
    };
    static const ReplyForm replyForms[];

    qint64 nowSeconds() const
    {
        return clockNow(clock).toSecsSinceEpoch();
    }

    void fillCommandQueue();
    void prepend(int cmd, const QByteArray &bytes) { commandQueue.prepend({cmd, bytes}); }

    bool dispatch(const QByteArray &line);
    bool parseStatus(const QByteArray &line);
    bool parseDevInfo(const QByteArray &line);
    bool parseRatingInfo(const QByteArray &line);
    bool parseBatteryTime(const QByteArray &line);
    bool parseBatteryCapacity(const QByteArray &line);
    bool parseFaultBits(const QByteArray &line);
    bool parseSerialNumber(const QByteArray &line);

    void estimateBattery();

    // The live data map, where the program keeps one: values, histories and
    // status bits; ratings; identity; the online flag.
    void refreshValues();
    void refreshRatings();
    void refreshIdentity();
    void setDevOnline(bool value);

    void startLogSelfTest();
    void stopLogSelfTest();
    void sampleSelfTest();

    Megatec *q;
    int currentCmd = Megatec::CmdError;
    char rx[rxSize];
    int rxPos = 0;
    // currentCmd was written and its reply has not been taken yet.
    bool replyDue = false;
    // The last fault bitmap read from the UPS, or the one the alarm record
    // holds when the program took the link; a reset keeps it, so the first
    // bitmap after the reset is compared with what the list was made of.
    int faultGroup = -1;
    quint16 faultWords[Megatec::FaultWordCount];
    // The status byte last read from the UPS, or the one the alarm record
    // holds when the program took the link; kept through a reset (UpsData's
    // copy is zeroed): the alarms after a reset and the form of the UPS-off
    // command follow it.
    quint8 lastStatus = 0;
    // No status (fault) report has been taken since the last reset or take:
    // codes of the report that were listed before it and still hold are
    // listed again without a new row or mail.
    bool statusAfterReset = true;
    bool faultsAfterReset = true;
    bool devInfoKnown = false;
    bool ratingKnown = false;
    bool online = false;
    bool bpSeen = false;
    // UpsData::battCapacity was read since the last reset (PowerState).
    bool capacityKnown = false;
    bool nquKnown = false;
    bool selfTestLogging = false;
    // Samples are taken from the start of a test until its log is stopped,
    // also when writing the log failed and is tried again later.
    bool selfTestSampling = false;
    qint64 selfTestStart = 0;
    qint64 lastSampleTime = -1;
    QVariantMap devData;
    QVariantList outputVolList;
    QVariantList inputVolList;
    QVector<SelfTestSample> selfTestSamples;
    QList<QueuedCommand> commandQueue;
    UpsData upsData;
    Clock clock;
};

const MegatecPrivate::ReplyForm MegatecPrivate::replyForms[] = {
    {Megatec::CmdQueryBase, "(", 47, &MegatecPrivate::parseStatus},
    {Megatec::CmdQueryDevInfo, "#!", 39, &MegatecPrivate::parseDevInfo},
    {Megatec::CmdQueryRatingInfo, "#", 22, &MegatecPrivate::parseRatingInfo},
    {Megatec::CmdBrenkBT, "#", 12, &MegatecPrivate::parseBatteryTime},
    {Megatec::CmdBrenkBP, "#", 6, &MegatecPrivate::parseBatteryCapacity},
    {Megatec::CmdBrenkA1, "#", 69, &MegatecPrivate::parseFaultBits},
    {Megatec::CmdBrenkNqu, "#", 55, &MegatecPrivate::parseSerialNumber},
};

MegatecPrivate::MegatecPrivate(Megatec *megatec)
    : q(megatec)
{
    std::memset(rx, 0, sizeof rx);
    std::memset(faultWords, 0, sizeof faultWords);
    std::memset(&upsData, 0, sizeof upsData);
}

// ---------------------------------------------------------------- command queue

void MegatecPrivate::fillCommandQueue()
{
    struct Query
    {
        int cmd;
        const char *bytes;
        bool MegatecPrivate::*askUntilKnown;
    };
    static const Query cycle[] = {
        {Megatec::CmdBrenkBT, "BT\r", nullptr},
        {Megatec::CmdBrenkBP, "BP\r", nullptr},
        {Megatec::CmdBrenkNqu, "NQU\r", &MegatecPrivate::nquKnown},
        {Megatec::CmdQueryRatingInfo, "F\r", &MegatecPrivate::ratingKnown},
        {Megatec::CmdQueryDevInfo, "I\r", &MegatecPrivate::devInfoKnown},
        {Megatec::CmdQueryBase, "Q1\r", nullptr},
        {Megatec::CmdBrenkA1, "A1\r", nullptr},
    };
    for (const Query &query : cycle) {
        if (query.askUntilKnown && this->*query.askUntilKnown)
            continue;
        commandQueue.append({query.cmd, QByteArray(query.bytes)});
    }
}

QByteArray Megatec::nextCommand()
{
    if (d->commandQueue.isEmpty())
        d->fillCommandQueue();
    const QueuedCommand entry = d->commandQueue.takeFirst();
    d->currentCmd = entry.cmd;
    d->rxPos = 0;
    d->replyDue = true;
    return entry.bytes;
}

void Megatec::lineOpened()
{
    d->rxPos = 0;
    d->replyDue = false;
}

int Megatec::currentCommand() const
{
    return d->currentCmd;
}

void Megatec::setBuzzer()
{
    d->prepend(CmdBuzzer, QByteArrayLiteral("Q\r"));
}

void Megatec::setShutdown(bool shutdown, int time)
{
    if (!shutdown) {
        d->prepend(CmdCloseOutput, QByteArrayLiteral("C\r"));
        return;
    }
    if (time < 0 || time > 10)
        return;
    // The mains state last read: a lost link zeroes UpsData, but an output
    // that is switched off while the mains is down must come back with it.
    const bool mainsFailed = powerStateOf(d->lastStatus).mainsFailed;
    if (time == 0) {
        d->prepend(CmdCloseOutput, mainsFailed ? QByteArrayLiteral("S.2\r") : QByteArrayLiteral("S.2R9999\r"));
        return;
    }
    char text[10];
    std::snprintf(text, sizeof text, mainsFailed ? "S%02d\r" : "S%02dR9999\r", time);
    d->prepend(CmdCloseOutput, QByteArray(text));
}

void Megatec::setSelfTest(int type, int time)
{
    if (d->upsData.status & StatusSelfTest) {
        if (type == CmdSCCancel)
            d->prepend(CmdSCCancel, QByteArrayLiteral("CT\r"));
        return;
    }
    switch (type) {
    case CmdSC10S:
        d->prepend(CmdSC10S, QByteArrayLiteral("T\r"));
        break;
    case CmdSCEOD:
        d->prepend(CmdSCEOD, QByteArrayLiteral("TL\r"));
        break;
    case CmdSCCustom:
        if (time >= 1 && time <= 99) {
            char text[8];
            std::snprintf(text, sizeof text, "T%02d\r", time);
            d->prepend(CmdSCCustom, QByteArray(text));
        }
        break;
    default:
        break;
    }
}

int Megatec::dropUserCommands()
{
    // The polling queries carry the ids of their replies; every other id is a
    // command of the user, the scheduler or the shutdown countdown.
    static const int queries[] = {CmdQueryBase, CmdQueryDevInfo, CmdQueryRatingInfo,
                                  CmdBrenkBT,   CmdBrenkBP,      CmdBrenkA1,         CmdBrenkNqu};
    const int before = d->commandQueue.size();
    d->commandQueue.erase(std::remove_if(d->commandQueue.begin(), d->commandQueue.end(),
                                         [](const QueuedCommand &entry) {
                                             return std::find(std::begin(queries), std::end(queries), entry.cmd)
                                                    == std::end(queries);
                                         }),
                          d->commandQueue.end());
    return before - d->commandQueue.size();
}

// ---------------------------------------------------------------- replies
//
// A reply line is read into values here; what the values do (the state, the
// alarms, the self-test log, the live map, the signals) is the readings'
// business below, which the USB transport uses as well.

bool Megatec::recvData(const QByteArray &data)
{
    bool taken = false;
    for (const char byte : data) {
        if (d->rxPos >= rxSize) {
            // No CR within a whole buffer: this is no reply line, nor is
            // anything else of this read.
            d->rxPos = 0;
            return taken;
        }
        d->rx[d->rxPos++] = byte;
        if (byte != CR)
            continue;
        // Each line is judged on its own: one that is refused (a late reply
        // to an earlier command, noise) leaves nothing behind that the reply
        // after it would be read with. Once the command has its reply, what
        // else comes before the next command answers nothing.
        const QByteArray line(d->rx, d->rxPos);
        d->rxPos = 0;
        if (d->replyDue && d->dispatch(line)) {
            d->replyDue = false;
            taken = true;
        }
    }
    return taken;
}

bool MegatecPrivate::dispatch(const QByteArray &line)
{
    for (const ReplyForm &form : replyForms) {
        if (form.cmd != currentCmd)
            continue;
        if (line.size() != form.length || line.at(0) == '\0' || !std::strchr(form.firstBytes, line.at(0)))
            return false;
        return (this->*form.parse)(line);
    }
    // User commands have no reply.
    return false;
}

bool MegatecPrivate::parseStatus(const QByteArray &line)
{
    const QString text = replyText(line);
    const QVector<QStringRef> fields = fieldsOf(text);
    if (fields.size() != 8)
        return false;
    // The status field is eight characters "0" or "1", bit 0 first. Anything
    // else is a garbled reply: reading it as "all clear" would end a mains
    // fault that is still there.
    const QStringRef &bits = fields.at(7);
    if (bits.size() != 8 || bits.count(QLatin1Char('0')) + bits.count(QLatin1Char('1')) != 8) {
        // Bytes outside the usual characters (a NUL among them) as %XX.
        qCWarning(lcMegatec, "status reply with a garbled status field rejected: %s",
                  line.trimmed().toPercentEncoding(" ()#+.").constData());
        return false;
    }

    StatusReport report;
    report.inputVol = toFloatField(fields.at(0));
    report.inputFaultVol = toFloatField(fields.at(1));
    report.outputVol = toFloatField(fields.at(2));
    report.load = toUShortField(fields.at(3));
    report.inputFreq = toFloatField(fields.at(4));
    report.battVol = toFloatField(fields.at(5));
    report.temperature = toFloatField(fields.at(6));
    for (int i = 0; i < 8; ++i) {
        if (bits.at(i) == QLatin1Char('1'))
            report.status |= quint8(1u << i);
    }
    q->takeStatus(report);
    return true;
}

bool MegatecPrivate::parseDevInfo(const QByteArray &line)
{
    if (!nquKnown) {
        copyText(upsData.compName, line, 1, 15);
        copyText(upsData.model, line, 17, 10);
    }
    copyText(upsData.version, line, 28, 10);
    devInfoKnown = true;
    refreshIdentity();
    return true;
}

bool MegatecPrivate::parseRatingInfo(const QByteArray &line)
{
    const QString text = replyText(line);
    const QVector<QStringRef> fields = fieldsOf(text);
    if (fields.size() != 4)
        return false;
    UpsRatings ratings;
    ratings.outputVol = toFloatField(fields.at(0));
    ratings.current = toUShortField(fields.at(1));
    ratings.battVol = toFloatField(fields.at(2));
    ratings.freq = toFloatField(fields.at(3));
    q->takeRatings(ratings);
    ratingKnown = true;
    return true;
}

bool MegatecPrivate::parseBatteryTime(const QByteArray &line)
{
    const QString text = replyText(line);
    const QVector<QStringRef> fields = fieldsOf(text);
    if (fields.size() != 2)
        return false;
    upsData.battRemainTime = toUShortField(fields.at(0));
    upsData.btSecondValue = toFloatField(fields.at(1));
    return true;
}

bool MegatecPrivate::parseBatteryCapacity(const QByteArray &line)
{
    // Tenths of a percent.
    const QString text = replyText(line);
    upsData.battCapacity = float(toUShortField(text.midRef(1, 4))) * 0.1f;
    bpSeen = true;
    return true;
}

bool MegatecPrivate::parseFaultBits(const QByteArray &line)
{
    const QString text = replyText(line);
    const QVector<QStringRef> fields = fieldsOf(text);
    if (fields.size() != 1 + Megatec::FaultWordCount)
        return false;
    quint16 words[Megatec::FaultWordCount];
    for (int i = 0; i < Megatec::FaultWordCount; ++i)
        words[i] = toUShortField(fields.at(i + 1), 16);
    q->updateFaultBits(toIntField(fields.at(0)), words);
    return true;
}

bool MegatecPrivate::parseSerialNumber(const QByteArray &line)
{
    // NQU normally comes before I, which then shows the identity. When an I
    // reply came first (the link came back between the two queries), its
    // longer maker and model give way to NQU's as a whole, and the identity
    // is shown now: the same as when NQU comes first, serial number included.
    const bool shownByI = devInfoKnown;
    if (shownByI) {
        std::memset(upsData.compName, 0, sizeof upsData.compName);
        std::memset(upsData.model, 0, sizeof upsData.model);
    }
    copyText(upsData.sn, line, 1, 21);
    copyText(upsData.model, line, 23, 20);
    copyText(upsData.compName, line, 44, 10);
    nquKnown = true;
    if (shownByI)
        refreshIdentity();
    return true;
}

UpsData *Megatec::upsData()
{
    return &d->upsData;
}

// ---------------------------------------------------------------- readings

void Megatec::takeStatus(const StatusReport &report)
{
    UpsData &u = d->upsData;
    u.inputVol = report.inputVol;
    u.inputFaultVol = report.inputFaultVol;
    u.outputVol = report.outputVol;
    u.load = report.load;
    u.inputFreq = report.inputFreq;
    u.battVol = report.battVol;
    u.temperature = report.temperature;
    if (report.hasBattery) {
        u.battCapacity = report.battCapacity;
        u.battRemainTime = report.battRemainTime;
    }
    updateStatus(report.status);
    // The estimate reads the UPS type from the status just stored. A standby
    // UPS's estimate needs its rated battery voltage, which the reset zeroed
    // until the ratings come again.
    if (!report.hasBattery && !d->bpSeen) {
        d->estimateBattery();
        d->capacityKnown = !(u.status & StatusStandby) || u.ratingBattVol > 0.0f;
    } else {
        d->capacityKnown = true;
    }
    d->bpSeen = false;
    updateData();
    setOnline(true);
    emit dataChanged();
}

void Megatec::takeRatings(const UpsRatings &ratings)
{
    d->upsData.ratingOutputVol = ratings.outputVol;
    d->upsData.ratingCurrent = ratings.current;
    d->upsData.ratingBattVol = ratings.battVol;
    d->upsData.ratingFreq = ratings.freq;
    d->refreshRatings();
}

void Megatec::takeIdentity(Identity field, const QByteArray &text)
{
    UpsData &u = d->upsData;
    switch (field) {
    case IdentitySerialNumber:
        storeText(u.sn, text);
        break;
    case IdentityCompany:
        storeText(u.compName, text);
        break;
    case IdentityModel:
        storeText(u.model, text);
        break;
    case IdentityVersion:
        storeText(u.version, text);
        break;
    }
    d->refreshIdentity();
}

// ---------------------------------------------------------------- status and faults

void Megatec::updateStatus(quint8 status)
{
    // The self-test log follows the stored byte (zero after a reset); the
    // alarms follow the byte last read, which the alarm list was made from.
    const quint8 stored = d->upsData.status;
    const quint8 listed = d->lastStatus;
    const bool afterReset = std::exchange(d->statusAfterReset, false);
    d->lastStatus = status;
    if (status == stored && status == listed && !afterReset)
        return;
    Alarm *alarm = Alarm::instance();
    for (int bit = 0; bit < 8; ++bit) {
        const StatusBitMeaning &codes = meaningOf(bit, status);
        const quint8 mask = codes.mask;
        if (codes.setCode < 0)
            continue;
        const bool set = status & mask;
        if (mask == StatusSelfTest && (status & mask) != (stored & mask)) {
            if (set)
                d->startLogSelfTest();
            else
                d->stopLogSelfTest();
        }
        if ((status & mask) == (listed & mask)) {
            if (afterReset && set && codes.setIsAlarm)
                alarm->keepAlarm(codes.setCode);
            continue;
        }
        if (set) {
            alarm->delAlarm(codes.clearCode);
            if (codes.setIsAlarm)
                alarm->addAlarm(codes.setCode);
            else
                alarm->addEvent(codes.setCode);
        } else {
            alarm->delAlarm(codes.setCode);
            alarm->addEvent(codes.clearCode);
        }
    }
    d->upsData.status = status;
}

void Megatec::updateFaultBits(int group, const quint16 words[FaultWordCount])
{
    group &= 0xFF;
    const bool afterReset = std::exchange(d->faultsAfterReset, false);
    const bool relist = afterReset && group == d->faultGroup;
    if (group != d->faultGroup) {
        d->faultGroup = group;
        std::memset(d->faultWords, 0, sizeof d->faultWords);
    }
    Alarm *alarm = Alarm::instance();
    for (int w = 0; w < FaultWordCount; ++w) {
        const quint16 old = d->faultWords[w];
        if (words[w] == old && !relist)
            continue;
        for (int b = 0; b < 16; ++b) {
            const quint16 mask = quint16(1u << b);
            const int code = group << 16 | (w * 16 + b);
            if ((words[w] & mask) == (old & mask)) {
                if (relist && (words[w] & mask))
                    alarm->keepAlarm(code);
                continue;
            }
            if (words[w] & mask) {
                alarm->addAlarm(code);
                alarm->delAlarm(code + 500);
            } else {
                alarm->delAlarm(code);
                alarm->addEvent(code + 500);
            }
        }
        d->faultWords[w] = words[w];
    }
}

void MegatecPrivate::estimateBattery()
{
    const float j = upsData.ratingBattVol / 24.0f;
    float x;
    if (upsData.status & Megatec::StatusStandby) {
        const float span = 27.2f * j - 20.0f * j;
        if (span == 0.0f) // no rating yet: any charge reads as full, none as empty
            x = upsData.battVol > 0.0f ? 1.0f : 0.0f;
        else
            x = (upsData.battVol - 20.0f * j) / span;
    } else {
        x = (upsData.battVol - 1.667f) / 0.6f;
    }
    x = x * 100.0f;
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 100.0f)
        x = 100.0f;
    upsData.battCapacity = x;
    upsData.battRemainTime = quint16(x * 1.2f);
}

quint8 Megatec::recordedStatus(const AlarmRecord &record)
{
    // Bit 2 has two pairs of codes, by the type of the UPS.
    quint8 status = 0;
    for (const StatusBitMeaning &codes : statusBits) {
        if (codes.setCode < 0)
            continue;
        const bool twoPairs = codes.mask == StatusBypass;
        const int latest = twoPairs ? record.latest({codes.setCode, codes.clearCode, boostOrBuck.setCode,
                                                     boostOrBuck.clearCode})
                                    : record.latest({codes.setCode, codes.clearCode});
        if (latest == codes.setCode || (twoPairs && latest == boostOrBuck.setCode))
            status |= codes.mask;
    }
    return status;
}

PowerState Megatec::powerStateOf(quint8 status)
{
    PowerState state;
    for (const StatusBitMeaning &meaning : statusBits) {
        if (meaning.power)
            state.*meaning.power = status & meaning.mask;
    }
    return state;
}

PowerState Megatec::powerState() const
{
    PowerState state = powerStateOf(d->lastStatus);
    state.online = d->online;
    state.capacityKnown = d->capacityKnown;
    state.battCapacity = d->upsData.battCapacity;
    return state;
}

void Megatec::resume(const AlarmRecord &record)
{
    // Each status bit as its latest stored code says.
    d->lastStatus = recordedStatus(record);
    d->statusAfterReset = true;

    // The raised faults of the group stored last.
    const QList<int> raised = record.raised();
    int group = -1;
    for (int code : raised) {
        if (code >> 16)
            group = code >> 16;
    }
    std::memset(d->faultWords, 0, sizeof d->faultWords);
    for (int code : raised) {
        const int bit = code & 0xFFFF;
        if (group >= 0 && code >> 16 == group && bit < FaultWordCount * 16)
            d->faultWords[bit / 16] |= quint16(1u << (bit % 16));
    }
    d->faultGroup = group;
    d->faultsAfterReset = true;
}

bool Megatec::isOnline() const
{
    return d->online;
}

void MegatecPrivate::setDevOnline(bool value)
{
    if (KeepsLiveData)
        devData.insert(QStringLiteral("devOnline"), value);
}

void Megatec::setOnline(bool online)
{
    if (online == d->online)
        return;
    d->online = online;
    d->setDevOnline(online);
    emit onlineChanged(online);
}

void Megatec::reset()
{
    // The log ends with what the test really showed, before the zeroed
    // values could be sampled.
    d->stopLogSelfTest();
    d->selfTestSampling = false;

    // The status byte and fault bitmap last read stay: the first reports
    // after the reset are compared with them, not with zero.
    d->statusAfterReset = true;
    d->faultsAfterReset = true;
    d->devInfoKnown = false;
    d->ratingKnown = false;
    d->nquKnown = false;
    std::memset(&d->upsData, 0, sizeof d->upsData);
    // The capacity is unknown until the UPS gives it again; a capacity reply
    // that came before the reset is no reading of the link that follows.
    d->capacityKnown = false;
    d->bpSeen = false;

    // Nothing is known now: the codes raised from the UPS's reports leave the
    // list until its next reports confirm them (see updateStatus), so a
    // condition that ends while the link is down does not stay listed.
    Alarm::instance()->removeUpsAlarms();

    d->refreshValues();
    d->refreshRatings();
    d->refreshIdentity();

    if (d->online) {
        d->online = false;
        d->setDevOnline(false);
        emit onlineChanged(false);
        emit dataChanged();
    }
}

// ---------------------------------------------------------------- live data map

void Megatec::updateData()
{
    d->refreshValues();
    d->sampleSelfTest();
}

void MegatecPrivate::refreshValues()
{
    if (!KeepsLiveData)
        return;
    const UpsData &u = upsData;
    QVariantMap &m = devData;
    m.insert(QStringLiteral("inputVol"), u.inputVol);
    m.insert(QStringLiteral("outputVol"), u.outputVol);
    m.insert(QStringLiteral("load"), int(u.load));
    m.insert(QStringLiteral("inputFreq"), u.inputFreq);
    m.insert(QStringLiteral("battVol"), u.battVol);
    m.insert(QStringLiteral("battCapacity"), u.battCapacity);
    m.insert(QStringLiteral("battRemainTime"), int(u.battRemainTime));
    m.insert(QStringLiteral("temperature"), u.temperature);

    // The map shares the histories; without its copies they change in place
    // instead of being copied whole on every reply.
    m.remove(QStringLiteral("inputVolList"));
    m.remove(QStringLiteral("outputVolList"));
    if (inputVolList.size() >= historySize) {
        inputVolList.removeFirst();
        outputVolList.removeFirst();
    }
    inputVolList.append(u.inputVol);
    outputVolList.append(u.outputVol);
    m.insert(QStringLiteral("inputVolList"), inputVolList);
    m.insert(QStringLiteral("outputVolList"), outputVolList);

    for (const StatusBitMeaning &meaning : statusBits)
        m.insert(QLatin1String(meaning.dataKey), int((u.status & meaning.mask) != 0));
}

void MegatecPrivate::refreshRatings()
{
    if (!KeepsLiveData)
        return;
    devData.insert(QStringLiteral("ratingOutputVol"), upsData.ratingOutputVol);
    devData.insert(QStringLiteral("ratingFreq"), upsData.ratingFreq);
    devData.insert(QStringLiteral("ratingBattVol"), upsData.ratingBattVol);
    devData.insert(QStringLiteral("ratingCurrent"), int(upsData.ratingCurrent));
}

void MegatecPrivate::refreshIdentity()
{
    if (!KeepsLiveData)
        return;
    devData.insert(QStringLiteral("compName"), textOf(upsData.compName));
    devData.insert(QStringLiteral("UPSModel"), textOf(upsData.model));
    devData.insert(QStringLiteral("version"), textOf(upsData.version));
    devData.insert(QStringLiteral("sn"), textOf(upsData.sn));
}

// ---------------------------------------------------------------- self-test log

void MegatecPrivate::startLogSelfTest()
{
    qCDebug(lcMegatec, "start self-test log");
    selfTestStart = nowSeconds();
    lastSampleTime = -1;
    selfTestSamples.clear();
    selfTestLogging = true;
    selfTestSampling = true;
}

void MegatecPrivate::sampleSelfTest()
{
    if (!selfTestLogging || !selfTestSampling)
        return;
    const qint64 now = nowSeconds();
    if (now == lastSampleTime)
        return;
    lastSampleTime = now;
    const float capacity = qBound(0.0f, upsData.battCapacity, 65535.0f);
    selfTestSamples.append({now - selfTestStart, upsData.load, quint16(capacity)});
}

void MegatecPrivate::stopLogSelfTest()
{
    if (!selfTestLogging)
        return;
    qCDebug(lcMegatec, "stop self-test log");
    // Samples after the end of the test do not belong to it.
    selfTestSampling = false;

    const QLocale english(QLocale::English);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(selfTestStart);
    const QString path = Settings::instance()->dataPath() + QStringLiteral("/data/self_test/")
                         + english.toString(start, QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcMegatec, "cannot write the self-test log %s: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        return;
    }
    QByteArray text;
    for (const SelfTestSample &sample : selfTestSamples)
        text += QByteArray::number(sample.elapsed) + ',' + QByteArray::number(sample.load) + ','
                + QByteArray::number(sample.capacity) + '\n';
    file.write(text);
    file.close();

    QSqlQuery query;
    query.prepare(QStringLiteral("insert into %1(dateTime, duration, count) values(?, ?, ?)")
                      .arg(Database::tableName(Database::TableLogSelfTest)));
    query.addBindValue(english.toString(start, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    query.addBindValue(uint(nowSeconds() - selfTestStart));
    query.addBindValue(selfTestSamples.size());
    query.exec();

    selfTestLogging = false;
}

// ---------------------------------------------------------------- object

Megatec::Megatec(QObject *parent)
    : QObject(parent)
    , d(new MegatecPrivate(this))
{
    reset();
}

Megatec::~Megatec()
{
    delete d;
}

void Megatec::setClock(const Clock &clock)
{
    d->clock = clock;
}

// The live data map's members, which only the desktop program has.
#ifndef TOLVANE_SERVICE
QVariantMap Megatec::devData() const
{
    return d->devData;
}

void Megatec::updateRatingInfo()
{
    d->refreshRatings();
}

void Megatec::updateDevInfo()
{
    d->refreshIdentity();
}
#endif
