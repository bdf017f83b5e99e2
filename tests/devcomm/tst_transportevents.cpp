// The two transports of the link on their own, beside a recording stand-in
// for the link: what they read goes to the driver, and what happens reaches
// the link as its events, in order.
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "linktools.h"
#include "usbfixture.h"

#include "alarm/alarm.h"
#include "devcomm/devcommserial_p.h"
#include "devcomm/devcommusb_p.h"
#include "driver/megatec/megatec.h"

using namespace UsbFixture;

namespace {

class RecordedEvents : public TransportEvents
{
public:
    void deviceOpened() override { log << "opened"; }
    void unopened() override { log << "unopened"; }
    void lineStarted() override { log << "started"; }
    void unanswered(Poll poll) override
    {
        static const char *const polls[] = {"command", "status query", "read"};
        log << QStringLiteral("unanswered %1").arg(QLatin1String(polls[int(poll)]));
    }
    void answered(bool statusReply, bool cameOnline) override
    {
        log << QStringLiteral("answered%1%2").arg(statusReply ? " status" : "", cameOnline ? " online" : "");
    }
    void writeFailed() override { log << "write failed"; }
    void deviceLost() override { log << "lost"; }
    void upsLost() override { log << "UPS lost"; }
    void versionChanged() override { log << "version"; }

    QStringList take() { return std::exchange(log, {}); }

    QStringList log;
};

} // namespace

class TestTransportEvents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        Alarm::instance()->setMailSink([](const QString &) {});
    }

    // The port opens, the line starts and its first command goes out; then
    // one command per poll, each reply taken by the driver before the link
    // hears of it, the first status reply bringing the UPS online.
    void serial()
    {
        UpsSimulator ups;
        QVERIFY(ups.start());
        QVERIFY(ups.setPacing(0));
        Megatec driver;
        RecordedEvents events;
        SerialTransport serial(driver, events);
        serial.setLine(2400);
        serial.choosePort(ups.portName());
        connect(serial.line(), &SerialLine::readyRead, this, [&] { serial.read(); });

        serial.poll();
        QCOMPARE(events.take(), QStringList({"opened", "started", "unanswered command"}));
        QTRY_COMPARE_WITH_TIMEOUT(events.log, QStringList{"answered"}, 5000);
        events.take();
        QCOMPARE(ups.commands(), QList<QByteArray>{"BT"});

        QStringList expected;
        for (const QByteArray command : {"BP", "NQU", "F", "I", "Q1", "A1"}) {
            serial.poll();
            const bool status = command == "Q1";
            expected << (status ? "unanswered status query" : "unanswered command")
                     << (status ? "answered status online" : "answered");
            QTRY_COMPARE_WITH_TIMEOUT(events.log, expected, 5000);
            QCOMPARE(ups.commands().last(), command);
        }
        QVERIFY(driver.isOnline());
        QCOMPARE(driver.powerState().online, true);
    }

    // Strings and reports go to the driver; the link hears of the device,
    // the answers, the version, the adapter's loss of the UPS, a failed read
    // and the device's end.
    void usb()
    {
        QVERIFY(writeTable(R"({"usb": [[4660, 3]]})"));
        UsbHid::setFunctions(FakeHid::functions());
        FakeHid::reset();
        FakeHid::addDevice(Vendor, 3);
        scriptHealthy();
        Megatec driver;
        RecordedEvents events;
        UsbTransport usb(driver, events, {21, 10, 20, 10});
        QVERIFY(events.log.isEmpty()); // nothing opens before the first poll

        usb.poll(); // string 17, version
        usb.poll(); // string 18, ratings
        usb.poll(); // string 20, status
        usb.poll(); // string 21, faults
        QCOMPARE(events.take(), QStringList({"opened", "version", "answered", "answered", "answered status online",
                                             "answered"}));
        QVERIFY(driver.isOnline());
        QCOMPARE(driver.upsData()->inputVol, 230.1f);
        QCOMPARE(driver.upsData()->ratingBattVol, 24.0f);
        QCOMPARE(QByteArray(driver.upsData()->model), QByteArray("Line-Interactive 150"));
        QCOMPARE(QByteArray(driver.upsData()->compName), QByteArray("ACME Power"));
        QCOMPARE(driver.powerState().battCapacity, 95.0f);

        FakeHid::setReport(1, statusReport(0x0001));
        FakeHid::setReportError(103);
        usb.poll(); // status with the link-fault bit
        usb.poll(); // faults, which fail
        QCOMPARE(events.take(), QStringList({"UPS lost", "answered status", "unanswered read"}));

        FakeHid::setPresent(Vendor, 3, false);
        usb.poll();
        QCOMPARE(events.take(), QStringList({"lost", "version"}));
        QVERIFY(!usb.isOpen());
        QVERIFY(usb.version().isEmpty());
    }
};

TOLVANE_TEST_MAIN(TestTransportEvents)
#include "tst_transportevents.moc"
