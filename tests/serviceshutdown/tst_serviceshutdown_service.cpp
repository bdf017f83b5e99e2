/*
 * Checks the service build of the shutdown countdown against fakes, with its settings taken from
 * the configuration file written in initTestCase. The fake link's report starts a countdown and
 * delivers the shutdownStarted signal. Each onTimerTimeout call, made by hand here, stands for one
 * second. The tests check three things: the exact signal and slot surface of ServiceShutdown, the
 * order of UPS commands, the command file and the power-off, and that a second service instance
 * takes up an unfinished countdown from the boot clock.
 */
#include "alarm/alarmrecord.h"
#include "common/fakeplatform.h"
#include "common/fakeshutdownlink.h"
#include "common/scriptfile.h"
#include "common/testsupport.h"
#include "recordedruns.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QMetaMethod>
#include <QSettings>

#include <memory>

// The service build: the same countdown and actions, settings read from the
// file, and nothing for a user interface.
class TestServiceShutdownService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        m_marker = TestSupport::dataRoot() + "/marker";
        m_script = TestSupport::dataRoot() + "/on shutdown.sh";
        // The script only leaves a marker file, so the test can see whether the command file ran;
        // the path holds a space on purpose.
        QVERIFY(writeScript(m_script, "#!/bin/sh\necho ran > '" + m_marker.toUtf8() + "'\n", 0700));
        // The file must be written and synced before Settings::init so that the service reads
        // these values rather than defaults.
        QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
        file.setValue("shutdown/enable", true);
        file.setValue("shutdown/mainFaultTime", 5);
        file.setValue("shutdown/battLowTime", 3);
        file.setValue("shutdown/mainFaultCapacity", 30);
        file.setValue("shutdown/UPSOff", true);
        file.setValue("shutdown/UPSOffTime", 2);
        file.setValue("shutdown/execEnable", true);
        file.setValue("shutdown/execTime", 1);
        file.setValue("shutdown/execFile", m_script);
        file.setValue("shutdown/osOff", true);
        file.sync();
        Settings::instance()->init();
    }

    void offersNoProperties()
    {
        const QMetaObject *meta = &ServiceShutdown::staticMetaObject;
        // No properties past the inherited offset means the class declares none of its own.
        QCOMPARE(meta->propertyCount(), meta->propertyOffset());
        QStringList methods;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            methods.append(QString::fromLatin1(meta->method(i).methodSignature()));
        // The order here is the declaration order of the signals and slots, so reordering them in
        // the class fails this check.
        QCOMPARE(methods, (QStringList{"shutdownStarted(int)", "shutdownTimeChanged(int)", "onSettingsChanged()",
                                       "onDevDataChanged()", "onTimerTimeout()"}));
    }

    void lowCapacityFailureEndsInTenSeconds()
    {
        FakeSystemPower power;
        FakeWindowList windows;
        windows.windows = {{"Console", "root"}};
        FakeShutdownLink link;
        RecordedRuns runs;
        ServiceShutdown service(&link);
        QSignalSpy started(&service, &ServiceShutdown::shutdownStarted);
        // A capacity of 12.5 is below the configured 30, and the first started signal still
        // reports the full 300 s from mainFaultTime 5.
        link.report(0x01, 12.5);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 300);
        QList<int> sentAt;
        for (int tick = 1; tick <= 10; ++tick) {
            const int before = link.calls.size();
            service.onTimerTimeout();
            if (link.calls.size() > before)
                sentAt.append(tick);
        }
        // The UPS-off command goes out on the first tick and once more on the ninth, and no other
        // tick sends anything.
        QCOMPARE(sentAt, (QList<int>{1, 9}));
        QCOMPARE(link.calls.first(), FakeShutdownLink::Call(true, 2));
        QTRY_VERIFY_WITH_TIMEOUT(runs.allEnded(), 5000);
        QCOMPARE(readWhole(m_marker), QByteArray("ran\n"));
        // The script has ended, but the power-off waits for the next tick.
        QCOMPARE(power.calls, 0);
        // The command's end arrives through the event loop; the next tick acts on it.
        service.onTimerTimeout();
        QCOMPARE(power.calls, 1);
        QCOMPARE(readWhole(TestSupport::dataRoot() + "/data/shutdown.log"),
                 QByteArray("{\n    \"Console\": [\n        \"root\"\n    ]\n}\n"));
    }

    // Restarted by systemd 20.5 s into a one-minute countdown, the service
    // goes on with it as it left it: the power-off at the end of the minute.
    void restartGoesOnWithTheCountdown()
    {
        QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
        file.setValue("shutdown/mainFaultTime", 1);
        file.setValue("shutdown/execEnable", false);
        file.sync();
        // Here reload is used, because init already ran in initTestCase.
        Settings::instance()->reload();
        FakeSystemPower power;
        FakeWindowList windows;
        FakeBootClock boot;
        auto tickAt = [&boot](ServiceShutdown &service, qint64 ms) {
            boot.ms = ms;
            service.onTimerTimeout();
        };

        FakeShutdownLink first;
        auto before = std::make_unique<ServiceShutdown>(&first);
        first.take(AlarmRecord());
        const qint64 failed = boot.ms;
        first.report(0x01, 100);
        for (int tick = 1; tick <= 20; ++tick)
            tickAt(*before, failed + tick * 1000);
        // Destroying the first instance after 20 s stands for the service being stopped
        // mid-countdown.
        before.reset();

        FakeShutdownLink second;
        ServiceShutdown after(&second);
        QSignalSpy started(&after, &ServiceShutdown::shutdownStarted);
        boot.ms = failed + 20500;
        second.take(AlarmRecord());
        second.report(0x01, 100);
        QCOMPARE(started.count(), 1);
        // The one-minute countdown began at failed, and the clock now reads 20.5 s later: 60 −
        // 20.5 = 39.5, which is reported as 39.
        QCOMPARE(started.at(0).at(0).toInt(), 39);
        for (int tick = 1; tick <= 39 && power.calls == 0; ++tick)
            tickAt(after, failed + 20500 + tick * 1000);
        QCOMPARE(power.calls, 1);
        // Power-off happens on tick 39: 20500 + 39 × 1000 = 59500 ms after the failure, so the end
        // of the minute holds across the restart.
        QCOMPARE(boot.ms - failed, 59500);
        QCOMPARE(second.calls, (QVector<FakeShutdownLink::Call>{{true, 2}, {true, 2}}));
    }

private:
    QString m_marker;
    QString m_script;
};

TOLVANE_TEST_MAIN(TestServiceShutdownService)
#include "tst_serviceshutdown_service.moc"
