#pragma once

// Private part of DevComm: the link manager (devcomm.cpp) with its two
// transports, serial (devcommserial.cpp) and USB (devcommusb.cpp).

#include "devcomm/devcomm.h"
#include "devcomm/devcommserial_p.h"
#include "devcomm/devcommusb_p.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class Alarm;
class AlarmRecord;
class Megatec;
class QSocketNotifier;
class QTimer;
class Settings;

// What the two programs do differently on the link, chosen once per build
// (devcomm.cpp); everything else is the same code. Members that exist only
// in the desktop program are reached through the pointers, null in the
// service program.
struct LinkPolicy
{
    // A lost link clears the current alarm list with this and raises
    // "Communication lost"; null: a lost link is only marked offline.
    void (Alarm::*clearAlarmsOnLoss)();
    // A USB device of the table is opened when the link is made; otherwise
    // the first poll step of a USB link looks for it.
    bool opensUsbAtConstruction;
    // start() resumes polling, and every attempt to open the serial port
    // takes the port, speed and link type that the settings name at that
    // moment; otherwise start() opens the stored link as a user's choice is
    // opened, and the serial side keeps what it was given.
    bool followsSettings;
    UsbStringLimits usbStrings;
    // The slot of the 250 ms serial port scan; null: no scan.
    void (DevComm::*portScan)();
    // The notification of the adapter version the desktop program shows.
    void (DevComm::*usbVersionChanged)();
};

// How fast the link goes: the next poll after a complete answer and after a
// poll without one, the serial port scan, and the length of one second of
// the save cycle. The programs keep these; tests of other things shorten them.
struct LinkPace
{
    int answeredMs = 100;
    int unansweredMs = 1500;
    int portScanMs = 250;
    int saveCycleUnitMs = 1000;
    // The program takes the link and its device is not free yet (the other
    // program lets go of it any moment): opening is tried this often, for at
    // most takeRetryWindowMs after start(), then at the unanswered pace.
    int takeRetryMs = 100;
    int takeRetryWindowMs = 15000;
};

// Tells those who asked (DevComm::onLinkTaken) that the program takes the
// link, with the alarm record it goes on from.
class LinkTakeNotifier : public QObject
{
    Q_OBJECT
signals:
    void taken(const AlarmRecord &record);
};

class DevCommPrivate final : public TransportEvents
{
public:
    // Makes the driver, the timers and both transports, reads the link's
    // settings and starts the HID library; no timer runs yet.
    DevCommPrivate(DevComm *devComm, const LinkPolicy &linkPolicy);
    ~DevCommPrivate();

    // Tests reach the pace, the timers and the transports through it.
    static DevCommPrivate *get(DevComm *devComm) { return devComm->d; }

    // The transport that commType names: serial for COM, USB for any other.
    DevCommTransport *transport() const;

    // Restarts the poll timer at the unanswered pace and polls the transport.
    // Where the link follows the settings, each attempt to open the serial
    // port takes the port, speed and link type they name now.
    void pollStep();
    // While the link is being taken and its device did not open, the next
    // attempt comes at the take's pace.
    void paceTake();

    // What the transports tell (TransportEvents). The first device opened
    // after start() takes the link.
    void deviceOpened() override;
    // As many in a row as silence needs polls lose the link.
    void unopened() override;
    void lineStarted() override;
    // One too many in a row while online loses the link.
    void unanswered(Poll poll) override;
    // The next poll goes out at the answered pace.
    void answered(bool statusReply, bool cameOnline) override;
    void writeFailed() override;
    void deviceLost() override;
    // The other current alarms stay.
    void upsLost() override;
    void versionChanged() override;

    // Switches the link to `type` (for COM, to the port `portName`) and polls
    // it at once; false when a port was named and did not open.
    bool openLink(int type, const QString &portName);
    // Closes an open serial port and declares the link lost.
    void closeCom();
    // The link is lost while the transport stays (also a transport change).
    void linkLost();
    // Where the policy says so, the current alarm list gives way to
    // "Communication lost", unless the link was offline already and says so.
    void raiseCommLost(bool wasOnline);
    // The chosen serial port has stayed shut for as long as silence takes to
    // lose the link: "Communication lost" in both programs, once, also where
    // the link has not been up since the start. Before the program has taken
    // the link, a loss the alarm record holds already is listed again
    // without a row or a mail.
    void raiseUnopened();
    // The first answer after the link was offline.
    void linkBack();
    // One more of the polls that `count` counts went out: true when that
    // makes one too many while the UPS is expected to answer.
    bool oneTooMany(int &count);
    void clearMissed();
    void startSaveTimer();
    // Stores the reading the UPS gave since the last row, if it gave one.
    void saveReading();
    // The program takes the link (its device open after start()): the alarm
    // list, the driver and the link's own state go on from the alarm record;
    // those who asked are told. Nothing is done while the link is online
    // already.
    void resumeRecord();
    // Megatec::reset, and the USB side asks again for what the reset zeroed.
    void resetData();
    // Commands queued while stop() held the link would reach the UPS late.
    void dropCommandsHeldWhileStopped();
    static unsigned int checkedSaveCycle(const QVariant &stored);
    // Baud rate, link type and port name from the settings, and the line
    // settings of the serial port.
    void loadSerialSettings();

    // After each port scan: the scan timer rests while the scan can wait for
    // its change notifier, which then wakes it; otherwise the scan goes on at
    // its pace.
    void pacePortScan();
    // A change seen or another port chosen: the scan runs at its pace again,
    // its next scan one tick from now.
    void wakePortScan();

    DevComm *q;
    const LinkPolicy policy;
    LinkPace pace;
    Megatec *megatec = nullptr;
    LinkTakeNotifier takeNotifier;
    QTimer *pollTimer = nullptr;
    QTimer *saveTimer = nullptr;
    // Only where the port list is scanned.
    QTimer *portScanTimer = nullptr;
    QSocketNotifier *portScanNotifier = nullptr;
    Settings *settings = nullptr;
    std::unique_ptr<SerialTransport> serial;
    std::unique_ptr<UsbTransport> usb;
    int commType = 0;
    // Polls in a row without an answer while online.
    int missedCount = 0;
    // Poll steps in a row on which the chosen serial port did not open.
    int openFailures = 0;
    // Status queries (Q1) written since the last status reply that was
    // taken, while online: a UPS whose status replies are refused is lost
    // after as many of them as silence needs polls, while its other replies
    // still come.
    int statusMissed = 0;
    // The alarm record says the link was up when this program took it: until
    // the UPS answers, unanswered polls count as if it were online (a UPS
    // that does not answer the taking program is a lost link), and its first
    // answer is no return of the link ("Communication established").
    bool recordedUp = false;
    // A reading came since the last row was stored.
    bool freshReading = false;
    // The first reading after start() is stored as it comes.
    bool firstReadingDue = false;
    // start() ran and the device has not been open since: the link is taken
    // when it opens. Only then has the other program let go of it (and
    // stored all it will store); a program that never gets the device acts
    // on nothing of the record, whose end it would never see.
    bool resumeOnOpen = false;
    // Since start(): the window of quick attempts to open the device.
    QElapsedTimer takeClock;
    // Since the last attempt to open the device that was counted.
    QElapsedTimer unopenedClock;
    unsigned int saveCycle = 0;
    int baud = 2400;
    // The stored baud rate was unusable at the last read (warned once).
    bool baudWarned = false;
    // stop() ran: user commands queued since then are dropped at start().
    bool stopped = false;
    // The settings page shows the port list: the system's ports are kept
    // current (desktop program).
    bool portListShown = false;
};
