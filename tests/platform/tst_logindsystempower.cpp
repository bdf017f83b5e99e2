/*
 * Checks how LogindSystemPower powers off over D-Bus by starting a LogindMock on a private bus for
 * each test and asserting on the calls the mock logs. Success sends one PowerOff call with false.
 * A raised D-Bus error, a bus with no logind service and an address where no bus listens must each
 * fail with the "Power off failed" warning.
 */
#include "common/logindmock.h"
#include "common/testsupport.h"
#include "platform/logindsystempower.h"

#include <QRegularExpression>

// Power off through logind, with python3-dbusmock's logind on a private bus.
class TestLogindSystemPower : public QObject
{
    Q_OBJECT
private slots:
    // missingBusIsLogged points DBUS_SYSTEM_BUS_ADDRESS at a path with no bus, so each test starts
    // with the variable cleared rather than inheriting that address.
    void init() { qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    void callsPowerOffNotInteractive()
    {
        LogindMock logind;
        QVERIFY2(logind.start(), qPrintable(logind.errorText()));
        LogindSystemPower power;
        QVERIFY(power.powerOff());
        // The mock logs each call with its arguments, so "PowerOff False" shows the boolean
        // argument went out as false.
        QVERIFY2(logind.log().contains("PowerOff False"), logind.log().constData());
        // Exactly one call: the power off is not retried or repeated.
        QCOMPARE(logind.log().count("PowerOff"), 1);
    }

    void refusalIsLogged()
    {
        LogindMock logind;
        QVERIFY2(logind.start(), qPrintable(logind.errorText()));
        // The "b" signature matches PowerOff's one boolean argument; the replacement raises a
        // named D-Bus error whose name and text the warning must carry.
        QVERIFY(logind.replaceMethod(
            "PowerOff", "b",
            "raise dbus.exceptions.DBusException('Operation inhibited', "
            "name='org.freedesktop.login1.OperationInProgress')"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Power off failed: .*OperationInProgress.*Operation inhibited"));
        LogindSystemPower power;
        QVERIFY(!power.powerOff());
    }

    void missingLogindIsLogged()
    {
        LogindMock bus;
        // start(false) gives a bus without the logind service, so the call fails with
        // ServiceUnknown.
        QVERIFY2(bus.start(false), qPrintable(bus.errorText()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Power off failed: .*ServiceUnknown"));
        LogindSystemPower power;
        QVERIFY(!power.powerOff());
    }

    void missingBusIsLogged()
    {
        const QString nowhere = TestSupport::dataRoot() + "/no-bus-here";
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + nowhere.toLocal8Bit());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Power off failed: no system bus"));
        LogindSystemPower power;
        QVERIFY(!power.powerOff());
    }

    void defaultInstanceIsLogind()
    {
        QVERIFY(dynamic_cast<LogindSystemPower *>(SystemPower::instance()));
    }
};

TOLVANE_TEST_MAIN(TestLogindSystemPower)
#include "tst_logindsystempower.moc"
