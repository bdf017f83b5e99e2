#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QVariantMap>

#include <functional>

// Measured values, status byte, identity and ratings of the UPS. Written by
// the driver alone, from the serial replies and from the readings the USB
// transport hands it (Megatec::takeStatus ...); zeroed by the reset.
// The text fields hold the UPS's raw bytes and always end in a zero byte.
struct UpsData
{
    float inputVol;          // V
    float inputFaultVol;     // V
    float outputVol;         // V
    quint16 load;            // % of rated load
    float inputFreq;         // Hz
    float battVol;           // V
    float temperature;       // degrees Celsius
    float battCapacity;      // %
    quint16 battRemainTime;  // minutes
    float btSecondValue;     // second field of the BT reply, as sent
    quint8 status;           // status bits, see Megatec::StatusBit
    char compName[16];       // manufacturer
    char model[21];          // UPS model
    char version[11];        // firmware version
    char sn[24];             // serial number
    float ratingOutputVol;   // V
    quint16 ratingCurrent;   // A
    float ratingBattVol;     // V
    float ratingFreq;        // Hz
};

// One status report of the UPS: the serial status reply (Q1) or the USB
// status report, read into values (Megatec::takeStatus).
struct StatusReport
{
    float inputVol = 0;      // V
    float inputFaultVol = 0; // V
    float outputVol = 0;     // V
    quint16 load = 0;        // % of rated load
    float inputFreq = 0;     // Hz
    float battVol = 0;       // V
    float temperature = 0;   // degrees Celsius
    quint8 status = 0;       // status bits, see Megatec::StatusBit
    // The USB adapter reports the battery itself; for the serial reply the
    // driver estimates it, unless a BP reply came since the last status.
    bool hasBattery = false;
    float battCapacity = 0;     // %
    quint16 battRemainTime = 0; // minutes
};

// The ratings of the UPS (the F reply or the USB rating report).
struct UpsRatings
{
    float outputVol = 0; // V
    quint16 current = 0; // A
    float battVol = 0;   // V
    float freq = 0;      // Hz
};

// What the UPS says of its power: the one reading of the status bits that
// the shutdown countdown goes by (Megatec::powerState). The alarm list is
// raised from the same table of status bits (megatec.cpp).
struct PowerState
{
    // The UPS answers; false: the link is lost, or was never up.
    bool online = false;
    bool mainsFailed = false;
    bool battLow = false;
    // The UPS is switching its output off (a UPS-off command runs).
    bool outputSwitchingOff = false;
    // battCapacity is a value the link has read since it (re)opened: a
    // capacity reply, the USB adapter's report, or the estimate from a status
    // reply with the ratings it needs. After a reset it is unknown, not 0 %.
    bool capacityKnown = false;
    float battCapacity = 0; // %
};

class AlarmRecord;
class MegatecPrivate;

// Driver of the serial UPS protocol (Megatec ASCII commands plus the BT, BP,
// A1 and NQU extensions): command queue, reply line assembly and parsing,
// status and fault bits turned into alarm codes, battery estimate, live data
// map (desktop program) and the self-test log.
class Megatec : public QObject
{
    Q_OBJECT
public:
    enum MegatecCommand {
        CmdError = -1,
        CmdQueryBase = 0,
        CmdSCCancel = 1,
        CmdSC10S = 2,
        CmdSCEOD = 3,
        CmdSCCustom = 4,
        CmdBuzzer = 5,
        CmdCloseOutput = 6,
        CmdQueryDevInfo = 7,
        CmdQueryRatingInfo = 8,
        CmdBrenkBT = 100,
        CmdBrenkBP = 101,
        CmdBrenkA1 = 102,
        CmdBrenkNqu = 103,
    };
    Q_ENUM(MegatecCommand)

    // Status bits of UpsData::status.
    enum StatusBit {
        StatusMainsFault = 0x01,
        StatusBattLow = 0x02,
        StatusBypass = 0x04,   // bypass, or boost/buck on a standby UPS
        StatusUPSFault = 0x08,
        StatusStandby = 0x10,  // UPS type: set standby, clear on-line
        StatusSelfTest = 0x20,
        StatusShutdown = 0x40,
        StatusBeeper = 0x80,
    };

    // The identity strings of UpsData.
    enum Identity {
        IdentitySerialNumber,
        IdentityCompany,
        IdentityModel,
        IdentityVersion,
    };

    static constexpr int FaultWordCount = 13;

    explicit Megatec(QObject *parent = nullptr);
    ~Megatec() override;

    // Command queue: the bytes to write on this poll.
    QByteArray nextCommand();
    // Id of the command last taken from the queue (CmdError before the first).
    int currentCommand() const;

    // User commands, queued at the front.
    void setBuzzer();
    void setShutdown(bool shutdown, int time);
    void setSelfTest(int type, int time);
    // Takes the user commands that are still waiting off the queue (the link
    // was stopped: they would reach the UPS late); the number taken off.
    int dropUserCommands();

    // The transport has (re)opened the line: bytes held from before it are
    // no part of a reply, and no command waits for one until the next is
    // taken from the queue.
    void lineOpened();
    // Bytes of one serial read; true when they completed the reply of the
    // command last taken (each line up to its CR is judged alone, and only
    // the first reply of the expected form counts).
    bool recvData(const QByteArray &data);
    UpsData *upsData();

    // Readings of either transport. A status report becomes the measured
    // values, the status bits with their alarms and self-test log, the live
    // values; it brings the link online and emits dataChanged(). Ratings and
    // identity strings are stored and shown.
    void takeStatus(const StatusReport &report);
    void takeRatings(const UpsRatings &ratings);
    // `text` is cut to what the field holds, and the field ends after it.
    void takeIdentity(Identity field, const QByteArray &text);

    // Status and fault tracking: the status byte of each status report
    // (takeStatus), the fault bitmap of the A1 reply and the USB fault report.
    void updateStatus(quint8 status);
    void updateFaultBits(int group, const quint16 words[FaultWordCount]);
    bool isOnline() const;
    void setOnline(bool online);
    // The power state: the online flag, the battery capacity, and the
    // status bits last read (kept through a lost link).
    PowerState powerState() const;
    // The flags that a status byte reports (not online, no capacity).
    static PowerState powerStateOf(quint8 status);
    // The status byte that the alarm record holds: each bit as its latest
    // stored code says.
    static quint8 recordedStatus(const AlarmRecord &record);
    void reset();
    // The program takes the link: the status bits and the fault bitmap that
    // the first reports are compared with become those the alarm record
    // holds, so a condition already stored is listed again without a row or
    // a mail (as after a lost link), one that ended meanwhile and was stored
    // is not stored again, and only a change is raised.
    void resume(const AlarmRecord &record);

    // Refreshes the live values and takes a self-test sample. In the service
    // program there is no live data map and only the sample is taken.
    void updateData();

#ifndef TOLVANE_SERVICE
    QVariantMap devData() const;
    void updateRatingInfo();
    void updateDevInfo();
#endif

    // Time source for the self-test log; tests replace it.
    void setClock(const Clock &clock); // an empty function restores the system clock

signals:
    void dataChanged();
    void onlineChanged(bool isOnline);

private:
    Q_DISABLE_COPY(Megatec)
    MegatecPrivate *d;
    friend class MegatecPrivate;
};
