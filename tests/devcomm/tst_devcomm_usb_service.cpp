// The service build of the USB link against the scripted HID library: no
// device before the link starts, its own string lengths, a lost adapter that
// only takes the link offline, the adapter's lost-UPS bit still raising
// "Communication lost", the commands of the scheduler and the shutdown
// service, and the device let go and taken again when the link stops and
// starts.
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "usbfixture.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

#include <QLoggingCategory>
#include <QSettings>
#include <cstring>

using namespace UsbFixture;

class TestDevCommUsbService : public QObject
{
    Q_OBJECT

    DevComm *dev = nullptr;

    void poll(int steps)
    {
        for (int i = 0; i < steps; ++i)
            dev->onTimerPollingTimeout();
    }

private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        // The service build cannot write settings: the file is written first.
        QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
        file.setValue("ups/commType", int(DevComm::USB));
        file.setValue("ups/saveCycle", 1);
        file.sync();
        Settings::instance()->init();
        Database::instance()->init();
        Alarm::instance()->setMailSink([](const QString &) {});
        QVERIFY(writeTable("{\"usb\": [[4660, 3]]}"));
        UsbHid::setFunctions(FakeHid::functions());
        FakeHid::reset();
        FakeHid::addDevice(Vendor, 3);
        scriptHealthy();
        dev = DevComm::instance();
        // Nothing is opened before the link starts.
        QCOMPARE(FakeHid::openHandles(), 0);
    }

    void pollsWithItsOwnStringLengths()
    {
        dev->start(); // one poll step
        QCOMPARE(FakeHid::openHandles(), 1);
        poll(7);
        QCOMPARE(reads(), QStringList({"s17", "r100", "s18", "r101", "s20", "r1", "s21", "r103", "r1", "r103", "r1",
                                       "r103"}));
        const UpsData *data = dev->upsData();
        QCOMPARE(QByteArray(data->sn), QByteArray("SN-0123456789-ABCDEFG"));
        QCOMPARE(QByteArray(data->compName), QByteArray("ACME Power Syst"));
        QCOMPARE(QByteArray(data->model), QByteArray("Line-Inter"));
        QCOMPARE(QByteArray(data->version), QByteArray("FW 3.2.1 b"));
        QCOMPARE(data->ratingOutputVol, 220.0f);
        QCOMPARE(data->inputVol, 230.1f);
        QVERIFY(dev->isOnline());
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommNormal});
    }

    void lostUpsBitRaisesCommLost()
    {
        FakeHid::setReport(1, statusReport(0x0001));
        poll(2);
        QVERIFY(!dev->isOnline());
        QCOMPARE(Alarm::instance()->alarmCodes(), (QList<int>{Alarm::CommNormal, Alarm::CommLost}));
        FakeHid::setReport(1, statusReport(0));
        poll(2);
        QVERIFY(dev->isOnline());
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommNormal});
    }

    void unpluggedAdapterIsOnlyOffline()
    {
        QVERIFY(dev->isOnline());
        QSignalSpy onlineSpy(dev, &DevComm::onlineChanged);
        FakeHid::setPresent(Vendor, 3, false);
        poll(2);
        QVERIFY(!dev->isOnline());
        QCOMPARE(onlineSpy.count(), 1);
        QCOMPARE(FakeHid::openHandles(), 0);
        QCOMPARE(Alarm::instance()->alarmCodes(), QList<int>{Alarm::CommNormal});
        QCOMPARE(data()->inputVol, 0.0f);

        FakeHid::setPresent(Vendor, 3, true);
        FakeHid::clearCalls();
        poll(6);
        QCOMPARE(FakeHid::openHandles(), 1);
        QCOMPARE(reads().filter(QRegularExpression("^s")), QStringList({"s17", "s18", "s20", "s21"}));
        QVERIFY(reads().contains("r100"));
        QVERIFY(dev->isOnline());
        QCOMPARE(QByteArray(data()->model), QByteArray("Line-Inter"));
    }

    void commandsGoOutAsReports()
    {
        FakeHid::clearCalls();
        dev->setSelfTest(2, 0);
        dev->setSelfTest(3, 0);
        dev->setShutdown(true, 5);
        dev->setShutdown(false, 0);
        QCOMPARE(FakeHid::sentReports(), (QList<QByteArray>{QByteArray::fromHex("0201"), QByteArray::fromHex("0202"),
                                                            QByteArray::fromHex("0306"), QByteArray::fromHex("0300")}));
    }

    // Stopped, the link holds no device and drops commands; started again,
    // it opens the device at once and does not ask again for what it knows.
    void stopLetsGoOfTheDevice()
    {
        QVERIFY(dev->isOnline());
        QSignalSpy onlineSpy(dev, &DevComm::onlineChanged);
        dev->stop();
        QCOMPARE(FakeHid::openHandles(), 0);
        QVERIFY(!dev->isOnline());
        QCOMPARE(onlineSpy.count(), 1);
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));

        FakeHid::clearCalls();
        dev->setSelfTest(2, 0);
        QVERIFY(FakeHid::sentReports().isEmpty());
        dev->start();
        QCOMPARE(FakeHid::openHandles(), 1);
        poll(3);
        QVERIFY(dev->isOnline());
        QCOMPARE(reads().filter(QRegularExpression("^s")), QStringList());
        QVERIFY(!reads().contains("r100") && !reads().contains("r101"));
        QVERIFY(FakeHid::sentReports().isEmpty());
    }

    // The service writes the link's debug lines only when the logging rules
    // ask for them.
    void debugLinesOnRequest()
    {
        FakeHid::setStringError(18);
        FakeHid::setStringError(20);
        FakeHid::setReport(1, statusReport(0x0001)); // the data are reset: the strings are asked again
        poll(1);
        FakeHid::setReport(1, statusReport(0));
        MessageCatcher log;
        QLoggingCategory::setFilterRules(QStringLiteral("DevComm.debug=true"));
        poll(2); // strings 17 and 18
        QLoggingCategory::setFilterRules(QString());
        poll(2); // strings 20 and 21
        QCOMPARE(log.texts().filter("string failed!"), QStringList{"Get index 18 string failed!"});
        scriptHealthy();
    }

private:
    const UpsData *data() { return dev->upsData(); }
};

TOLVANE_TEST_MAIN(TestDevCommUsbService)
#include "tst_devcomm_usb_service.moc"
