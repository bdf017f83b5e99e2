// The USB side of DevComm: the device table cfg/usb.cfg, opening the first
// listed device that opens, the poll of string descriptors and feature
// reports, the report parsers whose readings go to the driver, and the output
// reports for the user's commands. All library calls go through UsbHid
// (usbhid.h).

#include "devcomm/devcommusb_p.h"

#include "devcomm/devcomm.h"
#include "devcomm/usbhid.h"

#include "driver/megatec/megatec.h"
#include "log/logcategories.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// The buffer for one feature report. The read length handed to parseReport is capped at this size.
constexpr int ReportBufferSize = 256;
// String descriptors are read into this many wide characters. The last one is forced to the
// terminator, so at most 127 characters of text survive.
constexpr int StringBufferChars = 128;

// The string queue is set to this list on construction, when the device is gone and in forgetData.
// The poll reads the first entry left on each step, so a fresh queue takes at least four steps to
// empty.
const QList<int> IdentityStrings = {DevComm::UsbStringSerial, DevComm::UsbStringCompany, DevComm::UsbStringModel,
                                    DevComm::UsbStringVersion};

// Which identity string of the driver each string descriptor holds, and
// which of the link's limits says how many bytes of it are kept.
struct StringField
{
    int index;
    Megatec::Identity field;
    // readString keeps `m_stringLimits.*limit` bytes of the local 8-bit text. For example, a limit
    // of 16 keeps the first 16 bytes.
    int UsbStringLimits::*limit;
};

constexpr StringField StringFields[] = {
    {DevComm::UsbStringSerial, Megatec::IdentitySerialNumber, &UsbStringLimits::serial},
    {DevComm::UsbStringCompany, Megatec::IdentityCompany, &UsbStringLimits::company},
    {DevComm::UsbStringModel, Megatec::IdentityModel, &UsbStringLimits::model},
    {DevComm::UsbStringVersion, Megatec::IdentityVersion, &UsbStringLimits::version},
};

// The reports read, with their exact lengths (id byte included) and parsers.
struct ReportParser
{
    int id;
    // parseReport hands a report to its parser only when the read length equals this length
    // exactly. Any other length is warned about once per id.
    int length;
    void (UsbTransport::*parse)(const unsigned char *buf, int len);
};

// Any report id not in this table is logged once as unknown and otherwise ignored.
const ReportParser ReportParsers[] = {
    {DevComm::UsbReportStatus, 21, &UsbTransport::parseStatus},
    {DevComm::UsbReportVersion, 6, &UsbTransport::parseVersion},
    {DevComm::UsbReportRating, 10, &UsbTransport::parseRating},
    {DevComm::UsbReportFault, 29, &UsbTransport::parseFault},
};

// Self-test report byte per test type (GlobalDataDef::SelfTestType); the
// custom test (type 4) sends its minutes + 3.
struct SelfTestCode
{
    int type;
    quint8 code;
};

// A type that is neither listed here nor the custom one leaves the code at 0, and sendSelfTest
// then sends nothing.
constexpr SelfTestCode SelfTestCodes[] = {
    {1, 3}, // cancel the test
    {2, 1}, // ten seconds
    {3, 2}, // until battery low
};
constexpr int SelfTestCustom = 4;
constexpr int CustomMinutesMin = 1;
constexpr int CustomMinutesMax = 99;

// Little-endian: the bytes 0x34, 0x12 give 0x1234.
quint16 le16(const unsigned char *p)
{
    return quint16(p[0] | (p[1] << 8));
}

// One id of a table entry: a whole number cut to 16 bits, else 0.
quint16 tableId(const QJsonValue &value)
{
    const double number = value.toDouble();
    // Infinite, NaN, fractional and very large numbers all give 0, which tableEntry then refuses.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
        return 0;
    // Only the low 16 bits are kept. For example, 65537 gives 1 and -1 gives 0xffff.
    return quint16(qint64(number) & 0xffff);
}

// An entry of the device table: [vendor id, product id]. Ids of 0 are refused
// as well: hidapi reads 0 as "any device", which would open whatever HID
// device comes first and send it UPS commands.
bool tableEntry(const QJsonValue &entry, quint16 *vendorId, quint16 *productId)
{
    const QJsonArray pair = entry.toArray();
    // A pair whose members are not JSON numbers (for example strings) is refused before any id is
    // read.
    if (!entry.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return false;
    *vendorId = tableId(pair.at(0));
    *productId = tableId(pair.at(1));
    return *vendorId != 0 && *productId != 0;
}

QString hexId(quint16 id)
{
    // Four lowercase hex digits, zero-padded. For example, 1234 gives "04d2".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

UsbTransport::UsbTransport(Megatec &driver, TransportEvents &events, const UsbStringLimits &stringLimits)
    : m_driver(driver), m_events(events), m_stringLimits(stringLimits)
{
    // A failed start is only warned about. The table is still loaded, and open() still tries each
    // entry on every poll.
    if (!UsbHid::init())
        qCWarning(lcDevComm) << "the HID library could not start; USB devices may not open";
    loadTable();
    m_stringIndexes = IdentityStrings;
}

UsbTransport::~UsbTransport()
{
    // The device is closed before the library exits, so the handle is released while the library
    // still runs.
    close();
    UsbHid::exit();
}

// Bad entries stay in m_table, and open() skips them on every attempt. A missing or unparsable
// file leaves the table empty, so open() never succeeds and every USB poll returns at once.
void UsbTransport::loadTable()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/cfg/usb.cfg");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDevComm) << "cannot read the USB device table" << path << ":" << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (document.isNull()) {
        qCWarning(lcDevComm) << "the USB device table" << path << "is not JSON:" << error.errorString();
        return;
    }
    const QJsonValue list = document.object().value(QStringLiteral("usb"));
    // A value that is not an array converts to an empty array, so the loop below checks nothing.
    m_table = list.toArray();
    if (!list.isArray())
        qCWarning(lcDevComm) << "the USB device table" << path << "has no \"usb\" list";
    for (int i = 0; i < m_table.size(); ++i) {
        quint16 vendorId = 0;
        quint16 productId = 0;
        if (!tableEntry(m_table.at(i), &vendorId, &productId))
            qCWarning(lcDevComm) << "USB device table entry" << i
                                 << "is not a pair of non-zero vendor and product ids; skipped";
    }
}

bool UsbTransport::open()
{
    if (m_hid)
        return true;
    // Entries are tried in table order, and the first one that opens is kept without trying the
    // rest.
    for (const QJsonValue &entry : qAsConst(m_table)) {
        quint16 vendorId = 0;
        quint16 productId = 0;
        if (!tableEntry(entry, &vendorId, &productId))
            continue;
        m_hid = UsbHid::open(vendorId, productId);
        if (m_hid) {
            m_vid = vendorId;
            m_pid = productId;
            // A newly opened device gets fresh logging: report and string failures warned about
            // for an earlier device are forgotten.
            m_reportsWarned.clear();
            m_stringFailures.forget();
            qCInfo(lcDevComm).noquote() << "USB device" << hexId(m_vid) + ':' + hexId(m_pid) << "opened";
            m_events.deviceOpened();
            return true;
        }
    }
    return false;
}

void UsbTransport::close()
{
    if (m_hid)
        UsbHid::close(m_hid);
    m_hid = nullptr;
}

void UsbTransport::poll()
{
    if (!open())
        return;

    if (!m_stringIndexes.isEmpty())
        readString(m_stringIndexes.first());

    // The id queue is refilled once it is empty. Version and rating are queued only until they are
    // known. So the first round reads version, rating, status and fault over four poll steps, and
    // later rounds alternate status and fault.
    if (m_reportIds.isEmpty()) {
        if (!m_versionKnown)
            m_reportIds << DevComm::UsbReportVersion;
        if (!m_ratingKnown)
            m_reportIds << DevComm::UsbReportRating;
        m_reportIds << DevComm::UsbReportStatus << DevComm::UsbReportFault;
    }

    unsigned char buf[ReportBufferSize] = {};
    // The report id goes in byte 0 of the zeroed buffer, and the read fills the buffer from there.
    buf[0] = m_reportIds.takeFirst();
    const int read = UsbHid::getFeatureReport(m_hid, buf, sizeof buf);
    if (read > 0) {
        const bool wasOnline = m_driver.isOnline();
        parseReport(buf, qMin(read, ReportBufferSize));
        // `answered` follows any positive read, whether or not parseReport gave the report to a
        // parser.
        m_events.answered(buf[0] == DevComm::UsbReportStatus, !wasOnline && m_driver.isOnline());
        return;
    }
    // A failed read counts as a lost device only when the device is also no longer listed. A
    // failed read of a listed device, or a read of 0 bytes, counts as one unanswered poll.
    if (read < 0 && !UsbHid::isPresent(m_vid, m_pid)) {
        gone();
        return;
    }
    // A failed read of a listed device, or an empty one.
    m_events.unanswered(TransportEvents::Poll::Read);
}

void UsbTransport::gone()
{
    qCWarning(lcDevComm).noquote() << "USB device" << hexId(m_vid) + ':' + hexId(m_pid) << "is gone";
    UsbHid::close(m_hid);
    // The version, the rating and the identity strings are forgotten, so a device plugged in again
    // is asked for all of them. versionChanged then reports the now-empty version.
    m_version.clear();
    m_hid = nullptr;
    m_versionKnown = false;
    m_ratingKnown = false;
    m_stringIndexes = IdentityStrings;
    m_events.deviceLost();
    m_events.versionChanged();
}

// The version stays known, while the rating and all identity strings are asked for again on the
// next polls.
void UsbTransport::forgetData()
{
    m_ratingKnown = false;
    m_stringIndexes = IdentityStrings;
}

void UsbTransport::readString(int index)
{
    const StringField *field = std::find_if(std::begin(StringFields), std::end(StringFields),
                                            [index](const StringField &entry) { return entry.index == index; });
    if (field == std::end(StringFields))
        return;
    wchar_t text[StringBufferChars] = {};
    const int result = UsbHid::getIndexedString(m_hid, index, text, StringBufferChars);
    // A string that fills the buffer need not come back terminated.
    text[StringBufferChars - 1] = L'\0';
    // A result of 0 is taken as success. Text that is empty after conversion is moved to the back
    // of the queue, so the other strings are read first.
    if (result == 0) {
        const QByteArray bytes = QString::fromWCharArray(text).toLocal8Bit();
        if (bytes.isEmpty()) {
            // Asked again later; the strings behind it are read first.
            m_stringIndexes.removeOne(index);
            m_stringIndexes.append(index);
            return;
        }
        m_driver.takeIdentity(field->field, bytes.left(m_stringLimits.*field->limit));
        if (m_stringFailures.clear(index))
            qCDebug(lcDevComm) << "Get index" << index << "string read again";
    } else if (m_stringFailures.fail(index)) {
        // Asked again after every reset of the data: logged once until it is read.
        qCDebug(lcDevComm) << "Get index" << index << "string failed!";
    }
    // A string is dropped from the queue after a failed read as well as a successful one. It is
    // asked for again only after forgetData or after the device is gone.
    m_stringIndexes.removeOne(index);
}

void UsbTransport::parseReport(const unsigned char *buf, int len)
{
    const quint8 id = buf[0];
    for (const ReportParser &parser : ReportParsers) {
        if (parser.id != id)
            continue;
        if (len == parser.length) {
            (this->*parser.parse)(buf, len);
        } else if (!m_reportsWarned.contains(id)) {
            m_reportsWarned << id;
            qCWarning(lcDevComm) << "USB report" << id << "ignored: it has" << len << "bytes instead of"
                                 << parser.length;
        }
        return;
    }
    if (!m_reportsWarned.contains(id)) {
        m_reportsWarned << id;
        qCWarning(lcDevComm) << "unknown USB report" << id << "ignored";
    }
}

void UsbTransport::parseStatus(const unsigned char *buf, int len)
{
    if (len != 21)
        return;
    // Bit 0 of the word at bytes 18–19 makes the poll report a lost UPS instead of a reading. The
    // remaining bits, shifted down by one, become the status byte.
    const quint16 word = le16(buf + 18);
    if (word & 0x0001) {
        m_events.upsLost();
        return;
    }

    StatusReport report;
    // Voltages, frequency and temperature are sent in tenths, battery voltage in hundredths. For
    // example, 2300 gives 230.0 and 2720 gives 27.20.
    report.inputVol = le16(buf + 1) / 10.0f;
    report.inputFaultVol = le16(buf + 3) / 10.0f;
    report.outputVol = le16(buf + 5) / 10.0f;
    report.battVol = le16(buf + 7) / 100.0f;
    report.load = buf[9];
    report.inputFreq = le16(buf + 10) / 10.0f;
    report.temperature = le16(buf + 12) / 10.0f;
    report.status = quint8(word >> 1);
    report.hasBattery = true;
    report.battCapacity = le16(buf + 14);
    report.battRemainTime = le16(buf + 16);
    m_driver.takeStatus(report);
}

void UsbTransport::parseVersion(const unsigned char *buf, int)
{
    // For example, bytes 1, 2 and 3 give "v1.2.3".
    m_version = QStringLiteral("v%1.%2.%3").arg(buf[1]).arg(buf[2]).arg(buf[3]);
    m_events.versionChanged();
    m_versionKnown = true;
}

void UsbTransport::parseRating(const unsigned char *buf, int)
{
    UpsRatings ratings;
    ratings.outputVol = le16(buf + 1) / 10.0f;
    ratings.battVol = le16(buf + 3) / 100.0f;
    ratings.current = le16(buf + 5);
    ratings.freq = le16(buf + 7) / 10.0f;
    m_driver.takeRatings(ratings);
    m_ratingKnown = true;
}

void UsbTransport::parseFault(const unsigned char *buf, int)
{
    quint16 words[Megatec::FaultWordCount];
    // The fault words are read little-endian from byte 2 on, and byte 1 is passed to the driver
    // separately.
    for (int i = 0; i < Megatec::FaultWordCount; ++i)
        words[i] = le16(buf + 2 + 2 * i);
    m_driver.updateFaultBits(buf[1], words);
}

void UsbTransport::send(const UpsCommand &command)
{
    switch (command.kind) {
    case UpsCommand::SelfTest:
        sendSelfTest(command.value, command.time);
        break;
    case UpsCommand::Shutdown:
        sendShutdown(command.value != 0, command.time);
        break;
    case UpsCommand::Buzzer: {
        // The buzzer report carries 1 when the driver's beeper status bit is set, and 2 otherwise.
        const bool beeperOn = m_driver.upsData()->status & Megatec::StatusBeeper;
        sendReport({DevComm::UsbReportBuzzer, quint8(beeperOn ? 1 : 2)});
        break;
    }
    case UpsCommand::Baud: {
        const quint32 value = quint32(command.value);
        // The rate is sent as four bytes, most significant first. For example, 2400 (0x960) sends
        // 0x00, 0x00, 0x09, 0x60.
        sendReport({DevComm::UsbReportBaud, quint8(value >> 24), quint8(value >> 16), quint8(value >> 8),
                    quint8(value)});
        break;
    }
    }
}

void UsbTransport::sendReport(std::initializer_list<quint8> report)
{
    // Unlike the serial side, nothing is queued: a command given while no device is open is lost.
    if (!m_hid)
        return; // no device: the command is dropped
    // A refused report is only logged and is not retried.
    if (UsbHid::sendFeatureReport(m_hid, report.begin(), report.size()) < 0)
        qCWarning(lcDevComm) << "the USB device refused report" << *report.begin();
}

void UsbTransport::sendSelfTest(int type, int time)
{
    quint8 code = 0;
    for (const SelfTestCode &entry : SelfTestCodes) {
        if (entry.type == type)
            code = entry.code;
    }
    // Type 4 sends its minutes plus 3. For example, 5 minutes sends 8, and the allowed 1 to 99
    // minutes give codes 4 to 102, which stay clear of the fixed codes 1 to 3. A time outside that
    // range is refused with a warning, and nothing is sent.
    if (type == SelfTestCustom) {
        if (time < CustomMinutesMin || time > CustomMinutesMax) {
            qCWarning(lcDevComm) << "self-test of" << time << "minutes refused: it must last" << CustomMinutesMin
                                 << "to" << CustomMinutesMax << "minutes";
            return;
        }
        code = quint8(time + 3);
    }
    if (code == 0)
        return;
    sendReport({DevComm::UsbReportSelfTest, code});
}

void UsbTransport::sendShutdown(bool shutdown, int time)
{
    quint8 code = 0;
    if (shutdown) {
        // time + 1 must fit the byte; 0 would read as "cancel".
        if (time < 0 || time > 254) {
            qCWarning(lcDevComm) << "UPS output off after" << time << "minutes refused: the USB report holds 0 to 254";
            return;
        }
        // The minutes are sent plus one: 0 minutes sends 1 and 254 sends 255, while a cancel sends
        // 0.
        code = quint8(time + 1);
    }
    sendReport({DevComm::UsbReportShutdown, code});
}
