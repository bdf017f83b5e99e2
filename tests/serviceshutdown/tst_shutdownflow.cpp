/*
 * Runs the whole shutdown path against real peers and checks how they meet: UPS status replies
 * start and cancel the countdown and also store and mail alarms; the countdown sends UPS-off
 * commands over the serial link, runs the command file, records the open windows and asks logind
 * to power off. ServiceShutdown is a singleton shared by every test function, so state carries
 * over from one test to the next. init clears only the spies, the marker, the mails and the alarm
 * table. The logind log is never cleared, so later tests compare against the single power-off left
 * by the first.
 */
#include "common/logindmock.h"
#include "common/scriptfile.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "common/x11testwindows.h"
#include "common/xvfbserver.h"
#include "recordedruns.h"
#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QSqlQuery>

#include <memory>

namespace {

// MainsFailed and AllClear are written into the simulator's status field as given.
const char MainsFailed[] = "10000000"; // status bit 0 first
const char AllClear[] = "00000000";

} // namespace

// The whole road with real peers: a UPS on a pseudo-terminal behind DevComm,
// a command file, windows on Xvfb and logind on a private bus. The tick is
// driven by the test; the link polls in real time.
class TestShutdownFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        Settings *settings = Settings::instance();
        settings->init();
        // The database must be ready before alarms are stored, because init deletes from its alarm
        // table.
        Database::instance()->init();

        QVERIFY(m_ups.start());
        QVERIFY(m_ups.setPacing(0)); // replies at once: status changes arrive within a poll round
        QVERIFY(m_ups.set({{"status", AllClear}, {"bp", 900}}));
        QVERIFY2(m_x.start(), qPrintable(m_x.errorText()));
        qputenv("DISPLAY", m_x.display().toLatin1());
        // The window helper needs the display of the running Xvfb, so it is created only after
        // m_x.start.
        m_windows.reset(new X11TestWindows(m_x.display()));
        X11TestWindows::Props terminal;
        terminal.className = "Terminal";
        terminal.netWmName = QStringLiteral("build log");
        m_windows->create(terminal);
        QVERIFY2(m_logind.start(), qPrintable(m_logind.errorText()));

        m_marker = TestSupport::dataRoot() + "/marker";
        const QString script = TestSupport::dataRoot() + "/before power off.sh";
        QVERIFY(writeScript(script, "#!/bin/sh\necho ran >> '" + m_marker.toUtf8() + "'\n", 0755));

        settings->setSettings(Settings::UpsCommType, int(DevComm::COM));
        settings->setSettings(Settings::UpsComPort, m_ups.portName());
        settings->setSettings(Settings::ShutdownEnable, true);
        settings->setSettings(Settings::ShutdownMainFaultTime, 5);
        settings->setSettings(Settings::ShutdownBattLowTime, 3);
        settings->setSettings(Settings::ShutdownMainFaultCap, 30);
        settings->setSettings(Settings::ShutdownUPSOff, true);
        settings->setSettings(Settings::ShutdownUPSOffTime, 1);
        settings->setSettings(Settings::ShutdownExec, true);
        settings->setSettings(Settings::ShutdownExecTime, 1);
        settings->setSettings(Settings::ShutdownExecFile, script);
        settings->setSettings(Settings::ShutdownOsOff, true);

        // The mail sink replaces real sending; each alarm text is kept for comparison.
        Alarm::instance()->setMailSink([this](const QString &text) { m_mails << text; });
        m_service = ServiceShutdown::instance();
        // The spies are attached before DevComm starts, so the first status reply cannot emit
        // unseen.
        m_started.reset(new QSignalSpy(m_service, &ServiceShutdown::shutdownStarted));
        m_left.reset(new QSignalSpy(m_service, &ServiceShutdown::shutdownTimeChanged));
        DevComm::instance()->start();
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 10000);
    }
    void init()
    {
        m_started->clear();
        m_left->clear();
        QFile::remove(m_marker);
        m_mails.clear();
        // Emptying the alarm table lets alarmRows check only the alarms of the current test.
        QSqlQuery(QStringLiteral("delete from alarm"));
    }

    void lowCapacityMainsFailureEndsInTenSeconds()
    {
        RecordedRuns runs;
        QVERIFY(m_ups.set({{"status", MainsFailed}, {"bp", 200}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_started->count(), 1, 5000);
        QCOMPARE(m_started->at(0).at(0).toInt(), 300);
        // The same status reply has stored and mailed the alarm.
        QCOMPARE(TestSupport::alarmRows(), QList<int>{Alarm::MainsFault});
        QCOMPARE(m_mails, QStringList{"Input voltage fault"});
        // The capacity cut applies only once the polled capacity is below the configured 30, so
        // the test waits for that before ticking.
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->upsData()->battCapacity < 30, 5000);
        // The log is cleared so that command counts and times below come from this countdown
        // alone.
        QVERIFY(m_ups.clearLog());

        tick(); // cut to 10 s, which sends the UPS-off command
        QCOMPARE(m_left->last().at(0).toInt(), 9);
        QTRY_COMPARE_WITH_TIMEOUT(m_ups.commands().count("S01"), 1, 5000);
        tick(7);
        const double twoLeft = UpsSimulator::now();
        tick(); // 2 s left
        QTRY_COMPARE_WITH_TIMEOUT(m_ups.commands().count("S01"), 2, 5000);
        QList<double> sent;
        for (const UpsSimulator::Entry &entry : m_ups.log()) {
            if (entry.kind == "cmd" && entry.text == "S01")
                sent.append(entry.time);
        }
        // The first S01 was sent before the two-seconds-left moment and the second after it.
        QVERIFY(sent.at(0) < twoLeft);
        QVERIFY(sent.at(1) > twoLeft);
        QVERIFY(!QFile::exists(m_marker));
        tick(); // the end: the command file runs
        QCOMPARE(m_left->last().at(0).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(runs.allEnded(), 5000);
        QCOMPARE(readWhole(m_marker), QByteArray("ran\n"));
        // The power-off is not asked for on the same tick that starts the command file.
        QVERIFY(!m_logind.log().contains("PowerOff"));
        // The tick after the command's end records the windows and powers off
        // (well before the one-minute wait would run out).
        const QString record = TestSupport::dataRoot() + "/data/shutdown.log";
        QVERIFY(!QFile::exists(record));
        tick();
        QCOMPARE(readWhole(record),
                 QByteArray("{\n    \"Terminal\": [\n        \"build log\"\n    ]\n}\n"));
        QTRY_VERIFY_WITH_TIMEOUT(m_logind.log().contains("PowerOff False"), 5000);
        tick(5);
        // Five more ticks do not repeat the power-off request.
        QCOMPARE(m_logind.log().count("PowerOff"), 1);

        // Mains return after the end still cancels the UPS-off command.
        QVERIFY(m_ups.set({{"status", AllClear}, {"bp", 900}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_started->count(), 2, 5000);
        QCOMPARE(m_started->last().at(0).toInt(), 0);
        // The simulator must receive the cancel command C even though the countdown has already
        // ended.
        QTRY_VERIFY_WITH_TIMEOUT(m_ups.commands().contains("C"), 5000);
    }

    void mainsReturnBeforeTheEndCancels()
    {
        QVERIFY(m_ups.set({{"status", MainsFailed}, {"bp", 900}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_started->count(), 1, 5000);
        QCOMPARE(m_started->at(0).at(0).toInt(), 300);
        tick(3);
        QVERIFY(m_ups.clearLog());
        QVERIFY(m_ups.set({{"status", AllClear}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_started->count(), 2, 5000);
        QCOMPARE(m_started->last().at(0).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_ups.commands().contains("C"), 5000);
        tick(310);
        // Three ticks ran before the cancel; the 310 after it emit no time change.
        QCOMPARE(m_left->count(), 3);
        QVERIFY(!QFile::exists(m_marker));
        // The count stays at the one power-off from the previous test, so no new one was asked
        // for.
        QCOMPARE(m_logind.log().count("PowerOff"), 1);
    }

    void lostLinkKeepsTheCountdown()
    {
        QVERIFY(m_ups.set({{"status", MainsFailed}, {"bp", 900}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_started->count(), 1, 5000);
        tick(2);
        QVERIFY(m_ups.vanish());
        QTRY_VERIFY_WITH_TIMEOUT(!DevComm::instance()->isOnline(), 5000);
        tick(2);
        QCOMPARE(m_started->count(), 1);
        // Two ticks before the loss and two after it: 300 − 4 = 296, so the link loss neither
        // restarts nor stops the countdown.
        QCOMPARE(m_left->last().at(0).toInt(), 296);

        // The UPS answers again, mains still failed: the same countdown goes on.
        QVERIFY(m_ups.appear());
        // After the link loss DevComm must be started again by hand before it polls.
        DevComm::instance()->start();
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 10000);
        // A status reply after the return has reached the countdown.
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->upsData()->status & Megatec::StatusMainsFault, 5000);
        tick();
        QCOMPARE(m_started->count(), 1);
        // No second started signal, and one more second off: 295.
        QCOMPARE(m_left->last().at(0).toInt(), 295);

        QVERIFY(m_ups.set({{"status", AllClear}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_started->count(), 2, 5000);
        QCOMPARE(m_started->last().at(0).toInt(), 0);
    }

private:
    // Stands in for the service's one-second timer, so the tests decide when each second passes.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_service->onTimerTimeout();
    }

    UpsSimulator m_ups;
    XvfbServer m_x;
    LogindMock m_logind;
    std::unique_ptr<X11TestWindows> m_windows;
    // Points at the singleton instance; the test does not own it.
    ServiceShutdown *m_service = nullptr;
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_left;
    QString m_marker;
    QStringList m_mails;
};

TOLVANE_TEST_MAIN(TestShutdownFlow)
#include "tst_shutdownflow.moc"
