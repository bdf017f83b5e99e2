#pragma once

// Shared by the USB link tests: the feature reports of a scripted adapter and
// readers of the fake HID library's call log.

#include "fixtures/fakehid.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPair>
#include <QStringList>

namespace UsbFixture {

constexpr quint16 Vendor = 0x1234;

inline QByteArray le(quint16 value)
{
    return QByteArray(1, char(value & 0xff)) + char(value >> 8);
}

inline QByteArray sized(QByteArray bytes, int length)
{
    bytes.resize(length); // cut, or padded with zero bytes
    return bytes;
}

// Status report: 230.1 V in, 180.5 V fault, 219.8 V out, 27.12 V battery,
// 37 % load, 50.1 Hz, 30.5 degrees, 95 %, 300 min, then the status word.
inline QByteArray statusReport(quint16 word, int length = 21)
{
    QByteArray bytes(1, char(1));
    bytes += le(2301) + le(1805) + le(2198) + le(2712) + char(37) + le(501) + le(305) + le(95) + le(300) + le(word)
        + char(0xee);
    return sized(bytes, length);
}

inline QByteArray versionReport(int length = 6)
{
    return sized(QByteArray::fromHex("64020a07aabb"), length);
}

// 220.0 V, 24.00 V, 261 A, 50.0 Hz.
inline QByteArray ratingReport(int length = 10)
{
    QByteArray bytes(1, char(101));
    bytes += le(2200) + le(2400) + le(261) + le(500) + char(0x55);
    return sized(bytes, length);
}

// Group 1 with word 1 = 0x0003 (fault bits 16 and 17), the others clear.
inline QByteArray faultReport(int length = 29, quint16 word1 = 0x0003)
{
    QByteArray bytes(1, char(103));
    bytes += char(1);
    for (int w = 0; w < 13; ++w)
        bytes += le(w == 1 ? word1 : 0);
    bytes += char(0x77);
    return sized(bytes, length);
}

constexpr int FaultA = 0x10000 | 16;
constexpr int FaultB = 0x10000 | 17;

// The reads of the call log, "s17" for a string, "r100" for a report.
inline QStringList reads()
{
    QStringList list;
    for (const FakeHid::Call &call : FakeHid::calls()) {
        if (call.kind == "string")
            list << QStringLiteral("s%1").arg(call.index);
        else if (call.kind == "get")
            list << QStringLiteral("r%1").arg(call.index);
    }
    return list;
}

inline QList<QPair<quint16, quint16>> opens(bool succeeded)
{
    QList<QPair<quint16, quint16>> list;
    for (const FakeHid::Call &call : FakeHid::calls("open")) {
        if ((call.result == 1) == succeeded)
            list << qMakePair(call.vendorId, call.productId);
    }
    return list;
}

// The answers of a healthy adapter in front of a UPS on mains.
inline void scriptHealthy()
{
    FakeHid::setReport(1, statusReport(0x0000));
    FakeHid::setReport(100, versionReport());
    FakeHid::setReport(101, ratingReport());
    FakeHid::setReport(103, faultReport(29, 0));
    FakeHid::setString(17, QStringLiteral("SN-0123456789-ABCDEFGHIJ"));
    FakeHid::setString(18, QStringLiteral("ACME Power Systems"));
    FakeHid::setString(20, QStringLiteral("Line-Interactive 1500VA"));
    FakeHid::setString(21, QStringLiteral("FW 3.2.1 build 77"));
    FakeHid::setStringsUnterminated(false);
    FakeHid::setSendError(false);
}

// Writes the device table beside the test program, where the link reads it.
inline bool writeTable(const QByteArray &json)
{
    const QString cfg = QCoreApplication::applicationDirPath() + "/cfg";
    QFile table(cfg + "/usb.cfg");
    return QDir().mkpath(cfg) && table.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && table.write(json) == json.size();
}

} // namespace UsbFixture
