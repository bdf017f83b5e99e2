#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class AlarmRecord;
struct PowerState;
struct UpsData;
class DevCommPrivate;

// The one link to the UPS. It holds the transport (a serial port speaking the
// Megatec protocol, or a USB HID device), drives the polling with its timers,
// notices when the UPS stops answering and when it answers again, writes a
// device_data row every save cycle of a reading the UPS gave since the last
// row (the first after start() as it comes), relays the data and online
// signals of the protocol driver and turns the user's commands into serial
// commands or USB reports.
//
// Poll pacing: each poll step re-arms the poll timer at 1500 ms and then polls;
// a complete answer re-arms it at 100 ms.
class DevComm : public QObject
{
    Q_OBJECT
#ifndef TOLVANE_SERVICE
    Q_PROPERTY(unsigned int saveCycle READ saveCycle WRITE setSaveCycle)
    Q_PROPERTY(int baud READ baud WRITE setBaud)
    Q_PROPERTY(int commType READ commType)
    Q_PROPERTY(QVariantMap devData READ devData NOTIFY devDataChanged)
    Q_PROPERTY(QStringList comPort READ comPort NOTIFY comPortChanged)
    Q_PROPERTY(QString usbVersion READ usbVersion NOTIFY usbVersionChanged)
    Q_PROPERTY(bool portListShown READ portListShown WRITE setPortListShown)
#endif
public:
    enum CommunicationType {
        USB = 0,
        COM = 1,
    };
    Q_ENUM(CommunicationType)

    // Feature reports of the USB adapter (byte 0 of each report).
    enum UsbReportId {
        UsbReportStatus = 1,    // read, 21 bytes
        UsbReportSelfTest = 2,  // write, 2 bytes
        UsbReportShutdown = 3,  // write, 2 bytes
        UsbReportBuzzer = 4,    // write, 2 bytes
        UsbReportVersion = 100, // read, 6 bytes
        UsbReportRating = 101,  // read, 10 bytes
        UsbReportFault = 103,   // read, 29 bytes
        UsbReportBaud = 200,    // write, 5 bytes
    };

    // String descriptors of the USB adapter that hold the UPS's identity.
    enum UsbStringIndex {
        UsbStringSerial = 17,
        UsbStringCompany = 18,
        UsbStringModel = 20,
        UsbStringVersion = 21,
    };

    // A saveCycle outside this range (seconds) is read as DefaultSaveCycle.
    static constexpr unsigned int MinSaveCycle = 1;
    static constexpr unsigned int MaxSaveCycle = 3600;
    static constexpr unsigned int DefaultSaveCycle = 60;

    static DevComm *instance();
    ~DevComm() override;

    // Takes the link and opens the one named by the stored type and port.
    // While the other program still holds the device, opening is tried every
    // 100 ms (for 15 s, then at the poll pace). Once the device is open (the
    // other program has let go of it), the program goes on from what the
    // alarm table records: the alarm list and the status the first replies
    // are compared with come from it, a link recorded as up raises no
    // "Communication established" when the UPS answers (and is lost when it
    // does not), and the first reading is stored as it comes. The desktop program opens the link as a choice on
    // the settings page is opened and starts the 250 ms serial port scan;
    // the service program polls at once, its poll steps open the port with
    // the settings read anew for each attempt, and user commands that waited
    // while the link was stopped are dropped.
    void start();
    // Calls handler, in the thread of context and while context lives, each
    // time the program takes the link, with the record it goes on from.
    QMetaObject::Connection onLinkTaken(QObject *context,
                                        const std::function<void(const AlarmRecord &)> &handler);
    UpsData *upsData();

    unsigned int saveCycle() const;
    int baud() const;
    int commType() const;
    // Whether the UPS answers (the protocol driver's online flag).
    bool isOnline() const;
    // What the UPS says of its power (Megatec::powerState).
    PowerState powerState() const;

#ifndef TOLVANE_SERVICE
    Q_ENUM(UsbReportId)
    Q_ENUM(UsbStringIndex)

    QVariantMap devData() const;
    QStringList comPort() const;
    QString usbVersion() const;
    void setSaveCycle(unsigned int sec);
    // The settings page shows the port list: the system's serial ports are
    // enumerated and followed only while it does (or while the chosen port
    // is missing); otherwise only the chosen port's own entries are watched.
    bool portListShown() const;
    void setPortListShown(bool shown);

    // Switches the link to `type`; for COM, devName is the port (empty or the
    // "None" text: no port). False when a port was named and did not open.
    Q_INVOKABLE bool openDevice(int type, const QString &devName);
    Q_INVOKABLE bool openDevice(int type);
    Q_INVOKABLE void setShutdown(bool shutdown, int time);
    Q_INVOKABLE void setSelfTest(int type, int time);
    Q_INVOKABLE void setBuzzer();
    Q_INVOKABLE void setBaud(int baud);
#else
    // Lets go of the link (the desktop program takes it over): polling stops,
    // the USB device and the serial port are closed and the UPS reads offline.
    // No alarm is raised.
    void stop();
    void setShutdown(bool shutdown, int time);
    void setSelfTest(int type, int time);
#endif

signals:
    void devDataChanged();
#ifndef TOLVANE_SERVICE
    void comPortChanged();
#endif
    void onlineChanged(bool isOnline);
#ifndef TOLVANE_SERVICE
    void usbVersionChanged();
#endif

public slots:
    void onTimerPollingTimeout();
    void onTimerSaveTimeout();
#ifndef TOLVANE_SERVICE
    void onTimerCOMTimeout();
#endif
    void onCOMReadyRead();

private:
    explicit DevComm(QObject *parent = nullptr);
    Q_DISABLE_COPY(DevComm)
    DevCommPrivate *d;
    friend class DevCommPrivate;
};
