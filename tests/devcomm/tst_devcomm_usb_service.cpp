// The service build of the USB link against the scripted HID library: its
// own string lengths, a lost adapter that only takes the link offline, the
// adapter's lost-UPS bit still raising "Communication lost", and the commands
// of the scheduler and the shutdown service.
#include "common/testsupport.h"
#include "usbfixture.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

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
        QCOMPARE(FakeHid::openHandles(), 1);
    }

    void pollsWithItsOwnStringLengths()
    {
        dev->start(); // one poll step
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

private:
    const UpsData *data() { return dev->upsData(); }
};

TOLVANE_TEST_MAIN(TestDevCommUsbService)
#include "tst_devcomm_usb_service.moc"
