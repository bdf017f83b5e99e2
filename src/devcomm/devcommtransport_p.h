#pragma once

// What the link manager (devcomm.cpp) and its transports see of each other:
// the serial port (devcommserial.cpp) and the USB HID device (devcommusb.cpp)
// each sit behind DevCommTransport, and the link polls the one its type
// names; a transport hands what it reads to the driver (Megatec) and tells
// the link what happened through TransportEvents, which the link implements.
// The poll pace, the counts of unanswered polls, the save timer and the link's
// state are the link's alone.

#include <QSet>

// Failures that would otherwise be logged on every poll step for as long as
// they last (a port that fails each time it is opened, a string the adapter
// never gives): each is logged when it starts and when it clears. A key tells
// failures of one kind apart (a string index); 0 when there is one.
class RepeatedFailures
{
public:
    // True when the failure starts now: log it.
    bool fail(int key = 0)
    {
        if (m_failing.contains(key))
            return false;
        m_failing.insert(key);
        return true;
    }
    // True when a failure that was logged clears now: log that.
    bool clear(int key = 0) { return m_failing.remove(key); }
    // Forgets them all without a word (the device they concern is gone).
    void forget() { m_failing.clear(); }

private:
    QSet<int> m_failing;
};

// A command of the user, the scheduler or the shutdown countdown, for the
// transport of the link to carry out: a serial link queues the Megatec
// command, a USB link sends the feature report.
struct UpsCommand
{
    enum Kind { SelfTest, Shutdown, Buzzer, Baud };
    Kind kind;
    // SelfTest: the GlobalDataDef::SelfTestType; Shutdown: 1 output off after
    // `time`, 0 cancel; Baud: the rate.
    int value = 0;
    // Minutes (SelfTest, Shutdown).
    int time = 0;
};

// What a transport tells the link, as it happens.
class TransportEvents
{
public:
    // What a poll sent that has no answer yet.
    enum class Poll {
        Command,     // a serial command other than the status query
        StatusQuery, // the serial status query (Q1)
        Read,        // a read of the USB device that failed or came back empty
    };

    // A device was opened, before anything went to it or came from it.
    virtual void deviceOpened() = 0;
    // The chosen serial port did not open at a poll step (the transport
    // knows why).
    virtual void unopened() = 0;
    // The serial port just opened and its first command goes out now: the
    // save cycle starts, and the count of unanswered commands starts with it.
    virtual void lineStarted() = 0;
    virtual void unanswered(Poll poll) = 0;
    // A complete answer came and the driver has taken it. statusReply: it
    // answered a status query; cameOnline: it brought the UPS online.
    virtual void answered(bool statusReply, bool cameOnline) = 0;
    // A command could not be written: what was read is void. The transport
    // closes its device next, without an alarm; a poll step opens it again.
    virtual void writeFailed() = 0;
    // The open device failed or is gone, and the transport has closed it: the
    // link is lost, and the poll steps look for the device again.
    virtual void deviceLost() = 0;
    // The USB adapter has lost the UPS (its link-fault bit); the device stays.
    virtual void upsLost() = 0;
    // The USB adapter version became known, or was forgotten with the device.
    virtual void versionChanged() = 0;

protected:
    ~TransportEvents() = default;
};

class DevCommTransport
{
public:
    virtual ~DevCommTransport() = default;

    // Opens the device when none is open; whether one is open afterwards.
    virtual bool open() = 0;
    // Lets go of the device quietly: no alarm, the values read stay.
    virtual void close() = 0;
    // Whether a device is open (present), or none (gone, or never found).
    virtual bool isOpen() const = 0;
    // The transport's part of one poll step: opens the device when needed,
    // then asks the UPS once.
    virtual void poll() = 0;
    // Carries out a command; without a device a USB command is dropped, a
    // serial one waits in the driver's queue for the port to open.
    virtual void send(const UpsCommand &command) = 0;
};
