#pragma once

// Private part of DevComm, shared by the link manager (devcomm.cpp), the serial
// transport (devcommserial.cpp) and the USB transport (devcommusb.cpp).

#include "devcomm/devcomm.h"
#ifndef TOLVANE_SERVICE
#include "devcomm/serialportscan.h"
#endif

#include <QJsonArray>
#include <QList>
#include <QSerialPort>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

class Megatec;
class QTimer;
class Settings;
struct hid_device_;
typedef struct hid_device_ hid_device;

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

class DevCommPrivate
{
public:
    explicit DevCommPrivate(DevComm *devComm);
    ~DevCommPrivate();

    // --- link manager (devcomm.cpp) ---

    // Restarts the poll timer with 1500 ms and polls the current transport.
    void pollStep();
    // Opens the link of `type` (openDevice and start); see DevComm::openDevice.
    bool openLink(int type, const QString &devName);
    // Closes an open serial port and declares the link lost.
    void closeCom();
    // More than 8 serial commands went unanswered while online.
    void setCommLost();
    // The link is lost while the transport stays (also a transport change).
    void linkLost();
    // Desktop program: the current alarm list gives way to "Communication
    // lost", unless the link was offline already and says so.
    void raiseCommLost(bool wasOnline);
    // The first answer after the link was offline.
    void linkBack();
    void startSaveTimer();
    // Megatec::reset, and the USB side asks again for what the reset zeroed.
    void resetData();
    static unsigned int checkedSaveCycle(const QVariant &stored);
    // Baud rate, link type and port name from the settings, and the line
    // settings of the serial port.
    void loadSerialSettings();

    // --- serial transport (devcommserial.cpp) ---

    void pollCom();
    void readCom();
    void onComError(QSerialPort::SerialPortError error);
    // The open port failed or vanished: it is closed (desktop program: with
    // the link lost) and the poll steps open it again once it is back.
    void comPortFailed();
    // Empty, or starting with the translated "None": no port chosen.
    static bool isNoPort(const QString &name);
    static QString noPortText();
#ifndef TOLVANE_SERVICE
    QStringList comPortList() const;
    void scanPorts();
#endif

    // --- USB transport (devcommusb.cpp) ---

    // At construction: library set-up, device table, first attempt to open.
    void initUsb();
    // In the destructor: closes the device and ends the library.
    void closeUsb();
    // Closes an open device and forgets it; the library stays.
    void releaseUsb();
    void pollUsb();
    void loadUsbConfig();
    void openUsb();
    // The open device is no longer enumerated.
    void usbGone();
    // UpsData was zeroed: the identity strings and ratings are asked again.
    void usbDataReset();
    void getUsbString(int index, char *dest, int len);
    void parseUsbReport(const unsigned char *buf, int len);
    void parseUsbStatus(const unsigned char *buf, int len);
    void parseUsbVersion(const unsigned char *buf, int len);
    void parseUsbRating(const unsigned char *buf, int len);
    void parseUsbFault(const unsigned char *buf, int len);
    void sendUsbReport(std::initializer_list<quint8> report);
    // Commands on a USB link; dropped while no device is open.
    void usbSelfTest(int type, int time);
    void usbShutdown(bool shutdown, int time);
    void usbBuzzer();
    void usbBaud(int baud);

    DevComm *q;
    Megatec *megatec = nullptr;
    QTimer *pollTimer = nullptr;
    QTimer *saveTimer = nullptr;
#ifndef TOLVANE_SERVICE
    QTimer *portScanTimer = nullptr;
#endif
    Settings *settings = nullptr;
    QSerialPort *serial = nullptr;
    hid_device *hid = nullptr;
    int commType = 0;
    int missedCount = 0;
    unsigned int saveCycle = 0;
    int baud = 2400;
    // The stored baud rate was unusable at the last read (warned once).
    bool baudWarned = false;
#ifdef TOLVANE_SERVICE
    // stop() ran: user commands queued since then are dropped at start().
    bool stopped = false;
#endif
    quint16 vid = 0;
    quint16 pid = 0;
    bool usbVersionKnown = false;
    bool ratingKnown = false;
    QList<int> usbStringIndexes;
#ifndef TOLVANE_SERVICE
    QStringList comPorts;
    SerialPortScan portScan;
#endif
    QString usbVersion;
    QString comPortName;
    QList<quint8> usbReportIds;
    QJsonArray usbIds;
    // Report ids already warned about (odd length or unknown) since the
    // device was opened, so a misbehaving adapter does not flood the log.
    QList<quint8> usbReportsWarned;
    // The name given to the port object at the last attempt to open it.
    QString comOpenName;
    // The serial port is being opened (its first command goes out from a
    // nested poll step).
    bool comOpening = false;
    // A status query (Q1) was written and no reply to it was taken yet.
    bool statusAsked = false;
    // A status query went without a reply that was taken: until one is, the
    // replies to other commands do not count as answers, since the UPS's
    // status is what the link is for.
    bool statusMissed = false;
    RepeatedFailures comFailures;
    // By string index.
    RepeatedFailures usbStringFailures;
};
