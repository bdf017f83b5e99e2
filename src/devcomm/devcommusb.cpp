// The USB side of DevComm: the device table cfg/usb.cfg, opening the first
// listed device that opens, the poll of string descriptors and feature
// reports, the report parsers into UpsData, and the output reports for the
// user's commands. All library calls go through UsbHid (usbhid.h).

#include "devcomm/devcomm.h"
#include "devcomm/devcomm_p.h"
#include "devcomm/usbhid.h"

#include "alarm/alarm.h"
#include "driver/megatec/megatec.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtDebug>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr int AnswerIntervalMs = 100;
// The link is lost on the first failed or empty read beyond this many in a row.
constexpr int MaxMissed = 8;
constexpr int ReportBufferSize = 256;
constexpr int StringBufferChars = 128;

const QList<int> IdentityStrings = {DevComm::UsbStringSerial, DevComm::UsbStringCompany, DevComm::UsbStringModel,
                                    DevComm::UsbStringVersion};

// Where each identity string goes in UpsData, and how many bytes of it are
// kept (always fewer than the field holds, so the field stays terminated).
struct StringField
{
    int index;
    std::size_t offset;
    std::size_t size;
    int limit;
};

#ifdef TOLVANE_SERVICE
// The service writes no message about the identity strings.
constexpr bool StringMessages = false;
constexpr StringField StringFields[] = {
    {DevComm::UsbStringSerial, offsetof(UpsData, sn), sizeof(UpsData::sn), 21},
    {DevComm::UsbStringCompany, offsetof(UpsData, compName), sizeof(UpsData::compName), 15},
    {DevComm::UsbStringModel, offsetof(UpsData, model), sizeof(UpsData::model), 10},
    {DevComm::UsbStringVersion, offsetof(UpsData, version), sizeof(UpsData::version), 10},
};
#else
constexpr bool StringMessages = true;
constexpr StringField StringFields[] = {
    {DevComm::UsbStringSerial, offsetof(UpsData, sn), sizeof(UpsData::sn), 21},
    {DevComm::UsbStringCompany, offsetof(UpsData, compName), sizeof(UpsData::compName), 10},
    {DevComm::UsbStringModel, offsetof(UpsData, model), sizeof(UpsData::model), 20},
    {DevComm::UsbStringVersion, offsetof(UpsData, version), sizeof(UpsData::version), 10},
};
#endif

constexpr bool limitsFit()
{
    for (const StringField &field : StringFields) {
        if (field.limit <= 0 || std::size_t(field.limit) >= field.size)
            return false;
    }
    return true;
}
static_assert(limitsFit(), "every identity string must leave room for its terminator");

// The reports read, with their exact lengths (id byte included) and parsers.
struct ReportParser
{
    int id;
    int length;
    void (DevCommPrivate::*parse)(const unsigned char *buf, int len);
};

const ReportParser ReportParsers[] = {
    {DevComm::UsbReportStatus, 21, &DevCommPrivate::parseUsbStatus},
    {DevComm::UsbReportVersion, 6, &DevCommPrivate::parseUsbVersion},
    {DevComm::UsbReportRating, 10, &DevCommPrivate::parseUsbRating},
    {DevComm::UsbReportFault, 29, &DevCommPrivate::parseUsbFault},
};

// Self-test report byte per test type (GlobalDataDef::SelfTestType); the
// custom test (type 4) sends its minutes + 3.
struct SelfTestCode
{
    int type;
    quint8 code;
};

constexpr SelfTestCode SelfTestCodes[] = {
    {1, 3}, // cancel the test
    {2, 1}, // ten seconds
    {3, 2}, // until battery low
};
constexpr int SelfTestCustom = 4;
constexpr int CustomMinutesMin = 1;
constexpr int CustomMinutesMax = 99;

quint16 le16(const unsigned char *p)
{
    return quint16(p[0] | (p[1] << 8));
}

// One id of a table entry: a whole number cut to 16 bits, else 0.
quint16 tableId(const QJsonValue &value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
        return 0;
    return quint16(qint64(number) & 0xffff);
}

// An entry of the device table: [vendor id, product id]. Ids of 0 are refused
// as well: hidapi reads 0 as "any device", which would open whatever HID
// device comes first and send it UPS commands.
bool tableEntry(const QJsonValue &entry, quint16 *vendorId, quint16 *productId)
{
    const QJsonArray pair = entry.toArray();
    if (!entry.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return false;
    *vendorId = tableId(pair.at(0));
    *productId = tableId(pair.at(1));
    return *vendorId != 0 && *productId != 0;
}

QString hexId(quint16 id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

void DevCommPrivate::initUsb()
{
    if (!UsbHid::init())
        qWarning() << "DevComm: the HID library could not start; USB devices may not open";
    loadUsbConfig();
    usbStringIndexes = IdentityStrings;
#ifndef TOLVANE_SERVICE
    openUsb();
#endif
    // The service leaves the device to its first poll step: when the desktop
    // program runs as the service starts, the device is its alone.
}

void DevCommPrivate::closeUsb()
{
    if (hid)
        UsbHid::close(hid);
    hid = nullptr;
    UsbHid::exit();
}

void DevCommPrivate::loadUsbConfig()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/cfg/usb.cfg");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "DevComm: cannot read the USB device table" << path << ":" << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (document.isNull()) {
        qWarning() << "DevComm: the USB device table" << path << "is not JSON:" << error.errorString();
        return;
    }
    const QJsonValue list = document.object().value(QStringLiteral("usb"));
    usbIds = list.toArray();
    if (!list.isArray())
        qWarning() << "DevComm: the USB device table" << path << "has no \"usb\" list";
    for (int i = 0; i < usbIds.size(); ++i) {
        quint16 vendorId = 0;
        quint16 productId = 0;
        if (!tableEntry(usbIds.at(i), &vendorId, &productId))
            qWarning() << "DevComm: USB device table entry" << i
                       << "is not a pair of non-zero vendor and product ids; skipped";
    }
}

void DevCommPrivate::openUsb()
{
    for (const QJsonValue &entry : qAsConst(usbIds)) {
        quint16 vendorId = 0;
        quint16 productId = 0;
        if (!tableEntry(entry, &vendorId, &productId))
            continue;
        hid = UsbHid::open(vendorId, productId);
        if (hid) {
            vid = vendorId;
            pid = productId;
            usbReportsWarned.clear();
            usbStringFailures.forget();
            qInfo().noquote() << "DevComm: USB device" << hexId(vid) + ':' + hexId(pid) << "opened";
            return;
        }
    }
}

void DevCommPrivate::releaseUsb()
{
    if (hid)
        UsbHid::close(hid);
    hid = nullptr;
}

void DevCommPrivate::pollUsb()
{
    if (!hid) {
        openUsb();
        if (!hid)
            return;
    }

    if (!usbStringIndexes.isEmpty()) {
        const int index = usbStringIndexes.first();
        for (const StringField &field : StringFields) {
            if (field.index == index) {
                getUsbString(index, reinterpret_cast<char *>(megatec->upsData()) + field.offset, field.limit);
                break;
            }
        }
    }

    if (usbReportIds.isEmpty()) {
        if (!usbVersionKnown)
            usbReportIds << DevComm::UsbReportVersion;
        if (!ratingKnown)
            usbReportIds << DevComm::UsbReportRating;
        usbReportIds << DevComm::UsbReportStatus << DevComm::UsbReportFault;
    }

    unsigned char buf[ReportBufferSize] = {};
    buf[0] = usbReportIds.takeFirst();
    const int read = UsbHid::getFeatureReport(hid, buf, sizeof buf);
    if (read > 0) {
        missedCount = 0;
        parseUsbReport(buf, qMin(read, ReportBufferSize));
        pollTimer->start(AnswerIntervalMs);
        return;
    }
    if (read < 0 && !UsbHid::isPresent(vid, pid)) {
        usbGone();
        return;
    }
    // A failed read of a listed device, or an empty one: an adapter that
    // keeps doing this while online has stopped talking.
    if (megatec->isOnline() && ++missedCount > MaxMissed) {
        qWarning() << "DevComm: the USB device answered none of the last" << MaxMissed + 1 << "reads";
        linkLost();
    }
}

void DevCommPrivate::usbGone()
{
    qWarning().noquote() << "DevComm: USB device" << hexId(vid) + ':' + hexId(pid) << "is gone";
    UsbHid::close(hid);
    usbVersion.clear();
    hid = nullptr;
    usbVersionKnown = false;
    ratingKnown = false;
    usbStringIndexes = IdentityStrings;
    linkLost();
#ifndef TOLVANE_SERVICE
    emit q->usbVersionChanged();
#endif
}

void DevCommPrivate::usbDataReset()
{
    ratingKnown = false;
    usbStringIndexes = IdentityStrings;
}

void DevCommPrivate::getUsbString(int index, char *dest, int len)
{
    wchar_t text[StringBufferChars] = {};
    const int result = UsbHid::getIndexedString(hid, index, text, StringBufferChars);
    // A string that fills the buffer need not come back terminated.
    text[StringBufferChars - 1] = L'\0';
    if (result == 0) {
        const QByteArray bytes = QString::fromWCharArray(text).toLocal8Bit();
        if (bytes.isEmpty()) {
            // Asked again later; the strings behind it are read first.
            usbStringIndexes.removeOne(index);
            usbStringIndexes.append(index);
            return;
        }
        const int count = qMin(len, bytes.size());
        std::memcpy(dest, bytes.constData(), std::size_t(count));
        std::memset(dest + count, 0, std::size_t(len - count));
        if (StringMessages && usbStringFailures.clear(index))
            qDebug() << "Get index" << index << "string read again";
    } else if (StringMessages && usbStringFailures.fail(index)) {
        // Asked again after every reset of the data: logged once until it is read.
        qDebug() << "Get index" << index << "string failed!";
    }
    usbStringIndexes.removeOne(index);
#ifndef TOLVANE_SERVICE
    megatec->updateDevInfo();
#endif
}

void DevCommPrivate::parseUsbReport(const unsigned char *buf, int len)
{
    const quint8 id = buf[0];
    for (const ReportParser &parser : ReportParsers) {
        if (parser.id != id)
            continue;
        if (len == parser.length) {
            (this->*parser.parse)(buf, len);
        } else if (!usbReportsWarned.contains(id)) {
            usbReportsWarned << id;
            qWarning() << "DevComm: USB report" << id << "ignored: it has" << len << "bytes instead of"
                       << parser.length;
        }
        return;
    }
    if (!usbReportsWarned.contains(id)) {
        usbReportsWarned << id;
        qWarning() << "DevComm: unknown USB report" << id << "ignored";
    }
}

void DevCommPrivate::parseUsbStatus(const unsigned char *buf, int len)
{
    if (len != 21)
        return;
    UpsData *data = megatec->upsData();
    data->inputVol = le16(buf + 1) / 10.0f;
    data->inputFaultVol = le16(buf + 3) / 10.0f;
    data->outputVol = le16(buf + 5) / 10.0f;
    data->battVol = le16(buf + 7) / 100.0f;
    data->load = buf[9];
    data->inputFreq = le16(buf + 10) / 10.0f;
    data->temperature = le16(buf + 12) / 10.0f;
    data->battCapacity = le16(buf + 14);
    data->battRemainTime = le16(buf + 16);
    const quint16 word = le16(buf + 18);

    if (word & 0x0001) {
        // The adapter has lost the UPS. The other current alarms stay.
        resetData();
        Alarm::instance()->addAlarm(Alarm::CommLost);
        return;
    }

    megatec->updateStatus(quint8(word >> 1));
    megatec->updateData();
    if (!megatec->isOnline()) {
        megatec->setOnline(true);
        linkBack();
    }
    emit megatec->dataChanged();
}

void DevCommPrivate::parseUsbVersion(const unsigned char *buf, int)
{
    usbVersion = QStringLiteral("v%1.%2.%3").arg(buf[1]).arg(buf[2]).arg(buf[3]);
#ifndef TOLVANE_SERVICE
    emit q->usbVersionChanged();
#endif
    usbVersionKnown = true;
}

void DevCommPrivate::parseUsbRating(const unsigned char *buf, int)
{
    UpsData *data = megatec->upsData();
    data->ratingOutputVol = le16(buf + 1) / 10.0f;
    data->ratingBattVol = le16(buf + 3) / 100.0f;
    data->ratingCurrent = le16(buf + 5);
    data->ratingFreq = le16(buf + 7) / 10.0f;
#ifndef TOLVANE_SERVICE
    megatec->updateRatingInfo();
#endif
    ratingKnown = true;
}

void DevCommPrivate::parseUsbFault(const unsigned char *buf, int)
{
    quint16 words[Megatec::FaultWordCount];
    for (int i = 0; i < Megatec::FaultWordCount; ++i)
        words[i] = le16(buf + 2 + 2 * i);
    megatec->updateFaultBits(buf[1], words);
}

void DevCommPrivate::sendUsbReport(std::initializer_list<quint8> report)
{
    if (!hid)
        return; // no device: the command is dropped
    if (UsbHid::sendFeatureReport(hid, report.begin(), report.size()) < 0)
        qWarning() << "DevComm: the USB device refused report" << *report.begin();
}

void DevCommPrivate::usbSelfTest(int type, int time)
{
    quint8 code = 0;
    for (const SelfTestCode &entry : SelfTestCodes) {
        if (entry.type == type)
            code = entry.code;
    }
    if (type == SelfTestCustom) {
        if (time < CustomMinutesMin || time > CustomMinutesMax) {
            qWarning() << "DevComm: self-test of" << time << "minutes refused: it must last" << CustomMinutesMin
                       << "to" << CustomMinutesMax << "minutes";
            return;
        }
        code = quint8(time + 3);
    }
    if (code == 0)
        return;
    sendUsbReport({DevComm::UsbReportSelfTest, code});
}

void DevCommPrivate::usbShutdown(bool shutdown, int time)
{
    quint8 code = 0;
    if (shutdown) {
        // time + 1 must fit the byte; 0 would read as "cancel".
        if (time < 0 || time > 254) {
            qWarning() << "DevComm: UPS output off after" << time << "minutes refused: the USB report holds 0 to 254";
            return;
        }
        code = quint8(time + 1);
    }
    sendUsbReport({DevComm::UsbReportShutdown, code});
}

void DevCommPrivate::usbBuzzer()
{
    const bool beeperOn = megatec->upsData()->status & Megatec::StatusBeeper;
    sendUsbReport({DevComm::UsbReportBuzzer, quint8(beeperOn ? 1 : 2)});
}

void DevCommPrivate::usbBaud(int baud)
{
    const quint32 value = quint32(baud);
    sendUsbReport({DevComm::UsbReportBaud, quint8(value >> 24), quint8(value >> 16), quint8(value >> 8), quint8(value)});
}
