#pragma once

#include "devcomm/devcommtransport_p.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <initializer_list>

class Megatec;
struct hid_device_;
typedef struct hid_device_ hid_device;

// Bytes kept of each identity string the USB adapter gives (fewer than its
// UpsData field holds, so the field stays terminated).
struct UsbStringLimits
{
    int serial;
    int company;
    int model;
    int version;
};

// The USB side of the link: the device table cfg/usb.cfg, the first listed
// device that opens, the poll of string descriptors and feature reports, the
// report parsers whose readings go to the driver, and the output reports for
// the commands. The HID library is started with the object and ended with it;
// all its calls go through UsbHid (usbhid.h). No device is opened before the
// first open() or poll().
class UsbTransport : public DevCommTransport
{
public:
    UsbTransport(Megatec &driver, TransportEvents &events, const UsbStringLimits &stringLimits);
    ~UsbTransport() override;

    // Opens the first device of the table that answers.
    bool open() override;
    // Closes the device; what was read from it (version, ratings, strings)
    // stays known.
    void close() override;
    bool isOpen() const override { return m_hid != nullptr; }
    void poll() override;
    void send(const UpsCommand &command) override;

    // UpsData was zeroed: the identity strings and ratings are asked again.
    void forgetData();
    // The adapter version "vX.Y.Z"; empty until known and after the device is gone.
    QString version() const { return m_version; }

    // Decoders of the reports read, by the table in devcommusb.cpp.
    void parseStatus(const unsigned char *buf, int len);
    void parseVersion(const unsigned char *buf, int len);
    void parseRating(const unsigned char *buf, int len);
    void parseFault(const unsigned char *buf, int len);

private:
    void loadTable();
    // The open device is no longer enumerated.
    void gone();
    // Reads string descriptor `index` into the driver's identity.
    void readString(int index);
    void parseReport(const unsigned char *buf, int len);
    void sendReport(std::initializer_list<quint8> report);
    void sendSelfTest(int type, int time);
    void sendShutdown(bool shutdown, int time);

    Megatec &m_driver;
    TransportEvents &m_events;
    const UsbStringLimits m_stringLimits;
    hid_device *m_hid = nullptr;
    quint16 m_vid = 0;
    quint16 m_pid = 0;
    bool m_versionKnown = false;
    bool m_ratingKnown = false;
    // String descriptors still to read.
    QList<int> m_stringIndexes;
    QString m_version;
    // Feature reports still to request in the current pass.
    QList<quint8> m_reportIds;
    // The [vendor id, product id] pairs of cfg/usb.cfg.
    QJsonArray m_table;
    // Report ids already warned about (odd length or unknown) since the
    // device was opened, so a misbehaving adapter does not flood the log.
    QList<quint8> m_reportsWarned;
    // By string index.
    RepeatedFailures m_stringFailures;
};
