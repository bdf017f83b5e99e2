// The desktop link over USB against the scripted HID library: the device
// table, the poll of strings and feature reports, the report parsers, the
// link states, unplugging and replugging, and the output reports.
//
// Poll steps are run by hand (each re-arms the poll timer, and no test but
// the last lets the event loop run), so every step is one string and one
// report read in the fake's call log.
#include "common/dataroot.h"
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "usbfixture.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace UsbFixture;

namespace {

int rowCount(const QString &table)
{
    QSqlQuery query(QStringLiteral("select count(*) from %1").arg(table));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestDevCommUsb : public QObject
{
    Q_OBJECT

    DevComm *dev = nullptr;
    QList<FakeHid::Call> constructionCalls;

    void poll(int steps)
    {
        for (int i = 0; i < steps; ++i)
            dev->onTimerPollingTimeout();
    }

    bool isOpen() { return FakeHid::openHandles() == 1; }

    // Unplugs the open adapter, lets a poll step find it gone, plugs it in
    // again; the next poll step opens it.
    bool unplug()
    {
        FakeHid::setPresent(Vendor, 3, false);
        poll(1);
        FakeHid::setPresent(Vendor, 3, true);
        return !isOpen();
    }

    QString lastRead()
    {
        const QStringList list = reads();
        return list.isEmpty() ? QString() : list.last();
    }

    // Online with everything read, at the end of a pass: the next poll step
    // reads the status report.
    bool bringOnline()
    {
        scriptHealthy();
        FakeHid::clearCalls();
        poll(8);
        for (int i = 0; i < 4 && lastRead() != "r103"; ++i)
            poll(1);
        FakeHid::clearCalls();
        return dev->isOnline() && isOpen();
    }

private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        Alarm::instance()->setMailSink([](const QString &) {});
        Settings::instance()->setSettings(Settings::UpsCommType, DevComm::USB);
        Settings::instance()->setSettings(Settings::UpsDataSaveCycle, 1);

        // The table beside the test program: three malformed entries, then
        // an absent device (its vendor id given above 16 bits), then the one
        // that opens, then one that would open too.
        QVERIFY(writeTable(R"({"note": "other keys are ignored",
                               "usb": [[4660, 1, 7], "4660:1", [4660, 0.5], [0, 3],
                                       [70196, 2], [4660, 3], [4660, 4]]})"));

        UsbHid::setFunctions(FakeHid::functions());
        FakeHid::reset();
        FakeHid::addDevice(Vendor, 1);
        FakeHid::addDevice(Vendor, 3);
        FakeHid::addDevice(Vendor, 4);
        FakeHid::setOpenable(Vendor, 4, false);
        scriptHealthy();
        dev = DevComm::instance();
        constructionCalls = FakeHid::calls();
        QCOMPARE(dev->commType(), int(DevComm::USB));
    }

    void deviceTableOrder()
    {
        QStringList kinds;
        for (const FakeHid::Call &call : constructionCalls)
            kinds << QString::fromLatin1(call.kind);
        QCOMPARE(kinds, QStringList({"init", "open", "open"}));
        QCOMPARE(opens(false), (QList<QPair<quint16, quint16>>{{Vendor, 2}}));
        QCOMPARE(opens(true), (QList<QPair<quint16, quint16>>{{Vendor, 3}}));
        QVERIFY(isOpen());
        QVERIFY(dev->usbVersion().isEmpty());
    }

    void firstPollsReadIdentityBesideReports()
    {
        QSignalSpy versionSpy(dev, &DevComm::usbVersionChanged);
        QSignalSpy dataSpy(dev, &DevComm::devDataChanged);
        QSignalSpy onlineSpy(dev, &DevComm::onlineChanged);
        FakeHid::clearCalls();
        poll(8);
        QCOMPARE(reads(), QStringList({"s17", "r100", "s18", "r101", "s20", "r1", "s21", "r103", "r1", "r103", "r1",
                                       "r103"}));

        const QVariantMap data = dev->devData();
        QCOMPARE(data.value("sn").toString(), QStringLiteral("SN-0123456789-ABCDEFG"));
        QCOMPARE(data.value("compName").toString(), QStringLiteral("ACME Power"));
        QCOMPARE(data.value("UPSModel").toString(), QStringLiteral("Line-Interactive 150"));
        QCOMPARE(data.value("version").toString(), QStringLiteral("FW 3.2.1 b"));
        QCOMPARE(dev->usbVersion(), QStringLiteral("v2.10.7"));
        QCOMPARE(versionSpy.count(), 1);

        // 16-bit values little-endian, with their scales.
        QCOMPARE(data.value("ratingOutputVol").toFloat(), 220.0f);
        QCOMPARE(data.value("ratingBattVol").toFloat(), 24.0f);
        QCOMPARE(data.value("ratingCurrent").toInt(), 261);
        QCOMPARE(data.value("ratingFreq").toFloat(), 50.0f);
        QCOMPARE(data.value("inputVol").toFloat(), 230.1f);
        QCOMPARE(data.value("outputVol").toFloat(), 219.8f);
        QCOMPARE(data.value("battVol").toFloat(), 27.12f);
        QCOMPARE(data.value("load").toInt(), 37);
        QCOMPARE(data.value("inputFreq").toFloat(), 50.1f);
        QCOMPARE(data.value("temperature").toFloat(), 30.5f);
        QCOMPARE(data.value("battCapacity").toFloat(), 95.0f);
        QCOMPARE(data.value("battRemainTime").toInt(), 300);
        QCOMPARE(dev->upsData()->inputFaultVol, 180.5f);

        QVERIFY(dev->isOnline());
        QCOMPARE(onlineSpy.count(), 1);
        QCOMPARE(dataSpy.count(), 3); // one per status report
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommNormal});
    }

    void reportsParsedOnlyAtExactLength_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("parsed");
        const QList<QPair<int, int>> reports = {{1, 21}, {100, 6}, {101, 10}, {103, 29}};
        for (const auto &report : reports) {
            for (int delta : {-1, 0, 1}) {
                const int length = report.second + delta;
                QTest::addRow("report %d, %d bytes", report.first, length)
                    << report.first << length << (delta == 0);
            }
        }
    }

    void reportsParsedOnlyAtExactLength()
    {
        QFETCH(int, id);
        QFETCH(int, length);
        QFETCH(bool, parsed);
        scriptHealthy();
        FakeHid::setReport(103, faultReport());
        QVERIFY(unplug());
        QVERIFY(!dev->isOnline());
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});

        const QMap<int, QByteArray> reports = {
            {1, statusReport(0, length)}, {100, versionReport(length)}, {101, ratingReport(length)},
            {103, faultReport(length)}};
        FakeHid::setReport(id, reports.value(id));
        FakeHid::clearCalls();
        poll(8);
        QVERIFY(isOpen());

        switch (id) {
        case 1:
            QCOMPARE(dev->isOnline(), parsed);
            QCOMPARE(dev->devData().value("inputVol").toFloat(), parsed ? 230.1f : 0.0f);
            break;
        case 100:
            QCOMPARE(dev->usbVersion(), parsed ? QStringLiteral("v2.10.7") : QString());
            // An ignored version report is asked for in every pass.
            QCOMPARE(reads().count("r100") > 1, !parsed);
            break;
        case 101:
            QCOMPARE(dev->devData().value("ratingOutputVol").toFloat(), parsed ? 220.0f : 0.0f);
            QCOMPARE(reads().count("r101") > 1, !parsed);
            break;
        case 103:
            QCOMPARE(Alarm::instance()->alarmCodes().contains(FaultA), parsed);
            QCOMPARE(Alarm::instance()->alarmCodes().contains(FaultB), parsed);
            break;
        }
    }

    void statusBitZeroMarksLinkLost()
    {
        QVERIFY(bringOnline());
        FakeHid::setReport(103, faultReport());
        poll(2);
        QVERIFY(Alarm::instance()->alarmCodes().contains(FaultA));
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::CommNormal));
        QSignalSpy onlineSpy(dev, &DevComm::onlineChanged);

        // Bit 0 (the adapter lost the UPS) with the mains-fault bit: only the
        // link-lost handling runs, and the list is not cleared (the driver's
        // reset takes off only what the UPS's own bits raised).
        FakeHid::setReport(1, statusReport(0x0003));
        FakeHid::clearCalls();
        poll(1);
        QCOMPARE(reads(), QStringList{"r1"});
        QVERIFY(!dev->isOnline());
        QCOMPARE(onlineSpy.count(), 1);
        QList<int> codes = Alarm::instance()->alarmCodes();
        QVERIFY(codes.contains(Alarm::CommNormal));
        QVERIFY(codes.contains(Alarm::CommLost));
        QVERIFY(!codes.contains(Alarm::MainsFault));
        QCOMPARE(dev->devData().value("inputVol").toFloat(), 0.0f);
        QCOMPARE(dev->devData().value("ratingOutputVol").toFloat(), 0.0f);
        QVERIFY(dev->devData().value("sn").toString().isEmpty());
        QVERIFY(isOpen());

        // The reset zeroed the identity and ratings: they are asked again.
        Alarm::instance()->delAlarm(Alarm::CommNormal); // only CommLost left
        FakeHid::setReport(1, statusReport(0x0002));
        FakeHid::clearCalls();
        poll(4);
        QCOMPARE(reads().filter(QRegularExpression("^s")), QStringList({"s17", "s18", "s20", "s21"}));
        QVERIFY(reads().contains("r101"));
        QVERIFY(!reads().contains("r100"));
        QCOMPARE(dev->devData().value("ratingOutputVol").toFloat(), 220.0f);
        QCOMPARE(dev->devData().value("sn").toString(), QStringLiteral("SN-0123456789-ABCDEFG"));

        // Word 0x0002 while offline: the mains fault is raised first, then
        // the link comes back.
        QVERIFY(dev->isOnline());
        codes = Alarm::instance()->alarmCodes();
        codes.removeAll(FaultA); // the fault report's bits, raised again
        codes.removeAll(FaultB);
        QCOMPARE(codes, (QList<int>{Alarm::MainsFault, Alarm::CommNormal}));
        QCOMPARE(dev->devData().value("mainsFault").toInt(), 1);
        QCOMPARE(dev->upsData()->status, quint8(Megatec::StatusMainsFault));
    }

    void silentAdapterMarksLinkLost_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("failed reads") << false;
        QTest::newRow("empty reads") << true;
    }

    // A listed adapter that stops answering: the ninth failed or empty read
    // in a row marks the link lost, as on the serial link.
    void silentAdapterMarksLinkLost()
    {
        QFETCH(bool, empty);
        QVERIFY(bringOnline());
        poll(2);
        for (int id : {1, 103}) {
            if (empty)
                FakeHid::setReport(id, QByteArray());
            else
                FakeHid::setReportError(id);
        }
        FakeHid::clearCalls();
        poll(8);
        QVERIFY(dev->isOnline());
        poll(1);
        QVERIFY(!dev->isOnline());
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QVERIFY(isOpen());
        QCOMPARE(FakeHid::calls("close").size(), 0);
        QCOMPARE(FakeHid::calls("enumerate").size(), empty ? 0 : 9);

        // The loss zeroed the identity and ratings: asked again.
        scriptHealthy();
        FakeHid::clearCalls();
        poll(4);
        QCOMPARE(reads().filter(QRegularExpression("^s")), QStringList({"s17", "s18", "s20", "s21"}));
        QVERIFY(reads().contains("r101"));
        QCOMPARE(dev->devData().value("UPSModel").toString(), QStringLiteral("Line-Interactive 150"));

        // One answer in between starts the count again.
        QVERIFY(bringOnline());
        FakeHid::setReportError(103);
        poll(16); // 1 answers, 103 fails: never nine in a row
        QVERIFY(dev->isOnline());
    }

    void unplugAndReplug()
    {
        QVERIFY(bringOnline());
        FakeHid::setReport(103, faultReport());
        poll(2);
        QVERIFY(Alarm::instance()->alarmCodes().contains(FaultA));
        QSignalSpy versionSpy(dev, &DevComm::usbVersionChanged);
        QSignalSpy onlineSpy(dev, &DevComm::onlineChanged);

        // A failed read with the device no longer listed: link lost at once.
        FakeHid::setPresent(Vendor, 3, false);
        FakeHid::clearCalls();
        poll(1);
        QCOMPARE(reads(), QStringList{"r1"});
        QCOMPARE(FakeHid::calls("enumerate").size(), 1);
        QCOMPARE(FakeHid::calls("close").size(), 1);
        QVERIFY(!isOpen());
        QVERIFY(!dev->isOnline());
        QCOMPARE(onlineSpy.count(), 1);
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommLost});
        QVERIFY(dev->usbVersion().isEmpty());
        QCOMPARE(versionSpy.count(), 1);

        // Gone: every poll step looks for a device of the table, and
        // commands are dropped.
        FakeHid::clearCalls();
        poll(2);
        dev->setSelfTest(2, 0);
        dev->setShutdown(false, 0);
        QVERIFY(reads().isEmpty());
        QVERIFY(FakeHid::sentReports().isEmpty());
        QCOMPARE(FakeHid::calls("open").size(), 2 * 3);

        // Replugged, with long strings that the library leaves unterminated:
        // found again at the next poll step, identity, version and ratings
        // read again (the fault report left over from the last pass first).
        FakeHid::setPresent(Vendor, 3, true);
        FakeHid::setStringsUnterminated(true);
        FakeHid::setString(18, QString(300, QLatin1Char('X')));
        FakeHid::clearCalls();
        poll(5);
        QCOMPARE(opens(true), (QList<QPair<quint16, quint16>>{{Vendor, 3}}));
        QCOMPARE(reads(), QStringList({"s17", "r103", "s18", "r100", "s20", "r101", "s21", "r1", "r103"}));
        QCOMPARE(dev->usbVersion(), QStringLiteral("v2.10.7"));
        QCOMPARE(versionSpy.count(), 2);
        QCOMPARE(dev->devData().value("compName").toString(), QString(10, QLatin1Char('X')));
        QCOMPARE(dev->devData().value("ratingCurrent").toInt(), 261);
        QVERIFY(dev->isOnline());
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::CommNormal));
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
    }

    void failedStringIsNotAskedAgain()
    {
        QVERIFY(bringOnline());
        QVERIFY(unplug());
        scriptHealthy();
        FakeHid::setStringError(18);
        FakeHid::setString(17, QString()); // empty: asked again after the others
        FakeHid::clearCalls();
        QTest::ignoreMessage(QtDebugMsg, "Get index 18 string failed!");
        poll(6);
        QCOMPARE(reads().filter(QRegularExpression("^s")), QStringList({"s17", "s18", "s20", "s21", "s17", "s17"}));
        QVERIFY(dev->devData().value("compName").toString().isEmpty());
        QCOMPARE(dev->devData().value("UPSModel").toString(), QStringLiteral("Line-Interactive 150"));
        FakeHid::setString(17, QStringLiteral("SN1"));
        poll(2);
        QCOMPARE(dev->devData().value("sn").toString(), QStringLiteral("SN1"));
        QCOMPARE(reads().filter(QRegularExpression("^s")).size(), 7);
    }

    // An adapter that has lost the UPS and whose identity strings fail: every
    // status report resets the data, so the strings are asked again and fail
    // again for as long as it lasts. A minute of poll steps logs each failed
    // string once, and its end once.
    void repeatedStringFailuresAreLoggedOnce()
    {
        QVERIFY(unplug());
        QVERIFY(bringOnline());
        MessageCatcher log;
        FakeHid::setReport(1, statusReport(0x0001));
        for (int index : {17, 18, 20, 21})
            FakeHid::setStringError(index);
        FakeHid::clearCalls();
        poll(40);
        QVERIFY(FakeHid::calls("string").size() >= 20);
        QStringList failed = log.texts().filter("string failed!");
        QVERIFY(!failed.isEmpty());
        QCOMPARE(failed.removeDuplicates(), 0);

        scriptHealthy();
        poll(8);
        QVERIFY(dev->isOnline());
        QCOMPARE(log.texts().filter("string failed!").size(), failed.size());
        QCOMPARE(log.texts().filter("string read again").size(), failed.size());
    }

    void outputReports_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QByteArray>("sent"); // hex, empty: nothing sent

        QTest::newRow("cancel test") << "selfTest" << 1 << 0 << QByteArray("0203");
        QTest::newRow("ten-second test") << "selfTest" << 2 << 0 << QByteArray("0201");
        QTest::newRow("test to battery low") << "selfTest" << 3 << 0 << QByteArray("0202");
        QTest::newRow("5-minute test") << "selfTest" << 4 << 5 << QByteArray("0208");
        QTest::newRow("99-minute test") << "selfTest" << 4 << 99 << QByteArray("0266");
        QTest::newRow("0-minute test") << "selfTest" << 4 << 0 << QByteArray();
        QTest::newRow("100-minute test") << "selfTest" << 4 << 100 << QByteArray();
        QTest::newRow("253-minute test") << "selfTest" << 4 << 253 << QByteArray();
        QTest::newRow("unknown test type") << "selfTest" << 5 << 0 << QByteArray();
        QTest::newRow("output off now") << "shutdown" << 1 << 0 << QByteArray("0301");
        QTest::newRow("output off in 254 min") << "shutdown" << 1 << 254 << QByteArray("03ff");
        QTest::newRow("output off in 255 min") << "shutdown" << 1 << 255 << QByteArray();
        QTest::newRow("output off in -1 min") << "shutdown" << 1 << -1 << QByteArray();
        QTest::newRow("cancel output off") << "shutdown" << 0 << 7 << QByteArray("0300");
        QTest::newRow("beeper while on") << "buzzer" << 0x0100 << 0 << QByteArray("0401");
        QTest::newRow("beeper while off") << "buzzer" << 0 << 0 << QByteArray("0402");
    }

    void outputReports()
    {
        QFETCH(QString, call);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QByteArray, sent);
        QVERIFY(bringOnline());
        if (call == "buzzer") {
            FakeHid::setReport(1, statusReport(quint16(a)));
            poll(2);
            QCOMPARE(dev->devData().value("buzzer").toInt(), a ? 1 : 0);
        }
        FakeHid::clearCalls();
        if (call == "selfTest")
            dev->setSelfTest(a, b);
        else if (call == "shutdown")
            dev->setShutdown(a != 0, b);
        else
            dev->setBuzzer();
        QCOMPARE(FakeHid::sentReports(), sent.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{QByteArray::fromHex(sent)});
    }

    // The link's messages come under its category, which switches them, with
    // no name typed into the text.
    void messagesComeUnderTheLinkCategory()
    {
        QVERIFY(bringOnline());
        MessageCatcher log;
        dev->setSelfTest(4, 0); // refused, with a warning
        QCOMPARE(log.texts().filter("refused"),
                 QStringList{"self-test of 0 minutes refused: it must last 1 to 99 minutes"});
        QLoggingCategory::setFilterRules(QStringLiteral("DevComm.warning=false"));
        dev->setSelfTest(4, 0);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(log.texts().filter("refused").size(), 1);
    }

    void baudReport()
    {
        QVERIFY(bringOnline());
        QCOMPARE(dev->baud(), 2400);
        FakeHid::clearCalls();
        dev->setBaud(9600);
        dev->setBaud(9600); // unchanged: nothing
        dev->setBaud(115200);
        QCOMPARE(FakeHid::sentReports(),
                 (QList<QByteArray>{QByteArray::fromHex("c800002580"), QByteArray::fromHex("c80001c200")}));
        QCOMPARE(dev->baud(), 115200);
        // On a USB link the new rate is not stored.
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsBaudRate).toInt(), 2400);
    }

    // The only test that lets the timers run: the next poll 100 ms after an
    // answer and 1500 ms after a failed read, and one readings row per save
    // cycle (1 s) while online.
    void timersPaceThePollAndSaveReadings()
    {
        QVERIFY(bringOnline());
        TestSupport::clearTables();
        FakeHid::clearCalls();
        dev->openDevice(DevComm::USB); // one poll step now, then the timer
        QVERIFY(QTest::qWaitFor([] { return FakeHid::calls("get").size() >= 8; }, 2500));
        const QList<FakeHid::Call> gets = FakeHid::calls("get");
        for (int i = 1; i < gets.size(); ++i) {
            const qint64 gap = gets.at(i).msecs - gets.at(i - 1).msecs;
            QVERIFY2(gap >= 95 && gap < 400, qPrintable(QString::number(gap)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(rowCount("device_data") >= 1, 2000);
        QSqlQuery row(QStringLiteral("select inputVol, load from device_data"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toFloat(), 230.1f);
        QCOMPARE(row.value(1).toInt(), 37);

        FakeHid::setReportError(1);
        FakeHid::setReportError(103);
        FakeHid::clearCalls();
        QTRY_VERIFY_WITH_TIMEOUT(FakeHid::calls("get").size() >= 2, 2500);
        const QList<FakeHid::Call> failed = FakeHid::calls("get");
        const qint64 gap = failed.at(1).msecs - failed.at(0).msecs;
        QVERIFY2(gap >= 1450 && gap < 1900, qPrintable(QString::number(gap)));
        QVERIFY(dev->isOnline());
    }
};

TOLVANE_TEST_MAIN(TestDevCommUsb)
#include "tst_devcomm_usb.moc"
