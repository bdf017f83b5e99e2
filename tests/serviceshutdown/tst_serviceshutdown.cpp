#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "handover/handoverfile.h"
#include "common/fakeplatform.h"
#include "common/fakeshutdownlink.h"
#include "common/scriptfile.h"
#include "common/testsupport.h"
#include "recordedruns.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QMetaProperty>

#include <csignal>
#include <memory>

namespace {

constexpr quint8 M = 0x01; // mains fault
constexpr quint8 B = 0x02; // battery low

using Call = FakeShutdownLink::Call;

// The shutdown settings a test starts from; written to the store before the
// service is made, which reads them as the programs do.
struct Config
{
    bool enable = true;
    int mainFaultMinutes = 5;
    int battLowMinutes = 3;
    int capacityThreshold = 0;
    bool upsOff = false;
    int upsOffMinutes = 1;
    bool exec = false;
    int execMinutes = 1;
    QString execFile;
    bool osOff = true;

    void store() const
    {
        Settings *s = Settings::instance();
        s->setSettings(Settings::ShutdownEnable, enable);
        s->setSettings(Settings::ShutdownMainFaultTime, mainFaultMinutes);
        s->setSettings(Settings::ShutdownBattLowTime, battLowMinutes);
        s->setSettings(Settings::ShutdownMainFaultCap, capacityThreshold);
        s->setSettings(Settings::ShutdownUPSOff, upsOff);
        s->setSettings(Settings::ShutdownUPSOffTime, upsOffMinutes);
        s->setSettings(Settings::ShutdownExec, exec);
        s->setSettings(Settings::ShutdownExecTime, execMinutes);
        s->setSettings(Settings::ShutdownExecFile, execFile);
        s->setSettings(Settings::ShutdownOsOff, osOff);
    }
};

// One service on a recording link, with its two signals recorded.
struct Rig
{
    explicit Rig(const Config &config = Config())
    {
        config.store();
        service.reset(new ServiceShutdown(&link));
        started.reset(new QSignalSpy(service.get(), &ServiceShutdown::shutdownStarted));
        left.reset(new QSignalSpy(service.get(), &ServiceShutdown::shutdownTimeChanged));
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            service->onTimerTimeout();
    }

    static QList<int> values(const QSignalSpy &spy)
    {
        QList<int> all;
        for (const QList<QVariant> &arguments : spy)
            all.append(arguments.at(0).toInt());
        return all;
    }
    QList<int> startedValues() const { return values(*started); }
    QList<int> leftValues() const { return values(*left); }
    int lastLeft() const { return left->isEmpty() ? -1 : left->last().at(0).toInt(); }

    FakeShutdownLink link;
    std::unique_ptr<ServiceShutdown> service;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> left;
};

// A command file whose run only its own end leads on (no timed wait).
Config untimedCommand()
{
    Config config;
    config.exec = true;
    config.execMinutes = 0;
    config.execFile = "/opt/end.sh";
    return config;
}

// A row of the alarm record: `code` stored `secondsAgo` before now.
struct Stored
{
    int code;
    int secondsAgo;
};
using StoredRows = QList<Stored>;

// The time the rigs of the continuation tests take for now.
const QDateTime takeTime(QDate(2025, 11, 3), QTime(21, 40, 12));

AlarmRecord recordOf(const StoredRows &rows)
{
    AlarmRecord record;
    for (const Stored &row : rows)
        record.addRow(row.code, takeTime.addSecs(-row.secondsAgo));
    return record;
}

// Statuses the UPS reports one after another.
using Statuses = QList<int>;

QList<int> countdown(int from)
{
    QList<int> values;
    for (int s = from - 1; s >= 0; --s)
        values.append(s);
    return values;
}

// A row of the alarm record `seconds` after the failure of an episode
// (before it when negative).
struct Row
{
    int code;
    int seconds;
};
using Rows = QList<Row>;

// The moments of an episode, on the wall clock and on the boot clock: the
// UPS reports the failure at a whole second, an hour after the machine
// started.
const QDateTime failureTime(QDate(2025, 11, 3), QTime(21, 40, 0));
constexpr qint64 BootToFailureMs = 3600 * 1000;
const QByteArray ThisBoot(16, 'a');
const QByteArray EarlierBoot(16, 'e');

// What the programs of an episode did: UPS-off commands and power-offs, in
// ms since the failure.
struct Timeline
{
    QList<int> upsOff;
    QList<int> powerOff;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Call>)
Q_DECLARE_METATYPE(StoredRows)
Q_DECLARE_METATYPE(Rows)

// The shutdown countdown, driven through its device-data slot and its tick.
class TestServiceShutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        Settings::instance()->init();
    }
    void init()
    {
        m_boot.ms = BootToFailureMs;
        m_boot.id = ThisBoot;
        QFile::remove(HandOverFile::pathIn(TestSupport::dataRoot()));
        m_power.calls = 0;
        m_power.onPowerOff = nullptr;
        m_windows.calls = 0;
        m_windows.windows = {{"Editor", "notes.txt"}};
        QFile::remove(recordPath());
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
    }
    void cleanup()
    {
        bool ok = false;
        const pid_t pid = readWhole(work() + "/pid").trimmed().toInt(&ok);
        if (ok && pid > 1)
            ::kill(-pid, SIGKILL);
    }

    void countdownLength_data()
    {
        QTest::addColumn<int>("mainFaultMinutes");
        QTest::addColumn<int>("battLowMinutes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("seconds"); // 0: no countdown
        QTest::newRow("mains failure") << 5 << 3 << int(M) << 300;
        QTest::newRow("mains failure and battery low") << 5 << 3 << int(M | B) << 180;
        QTest::newRow("battery-low minutes larger") << 2 << 5 << int(M | B) << 120;
        QTest::newRow("battery-low minutes 0: 10 s") << 5 << 0 << int(M | B) << 10;
        QTest::newRow("mains minutes 0") << 0 << 3 << int(M | B) << 0;
        QTest::newRow("mains minutes negative") << -1 << 3 << int(M) << 0;
        QTest::newRow("battery low alone") << 5 << 3 << int(B) << 0;
        QTest::newRow("all clear") << 5 << 3 << 0 << 0;
        QTest::newRow("minutes beyond an int of seconds") << 40000000 << 50000000 << int(M) << 2147483640;
    }
    void countdownLength()
    {
        QFETCH(int, mainFaultMinutes);
        QFETCH(int, battLowMinutes);
        QFETCH(int, status);
        QFETCH(int, seconds);
        Config config;
        config.mainFaultMinutes = mainFaultMinutes;
        config.battLowMinutes = battLowMinutes;
        Rig rig(config);
        rig.link.report(quint8(status));
        rig.tick();
        if (seconds == 0) {
            QCOMPARE(rig.startedValues(), QList<int>());
            QCOMPARE(rig.leftValues(), QList<int>());
        } else {
            QCOMPARE(rig.startedValues(), QList<int>{seconds});
            QCOMPARE(rig.leftValues(), QList<int>{seconds - 1});
        }
    }

    void laterFaultOnlyShortens()
    {
        Rig rig;
        rig.service->startShutdown(0); // 10 s, scheduled
        rig.link.report(M);            // 300 s is not fewer
        rig.tick();
        QCOMPARE(rig.lastLeft(), 9);

        Rig other;
        other.service->startShutdown(10); // 600 s
        other.link.report(M);             // cut to 300 s, nothing emitted
        other.tick();
        QCOMPARE(other.startedValues(), QList<int>{600});
        QCOMPARE(other.lastLeft(), 299);
        other.link.report(M | B); // no mains edge: battery low during the failure
        other.tick();
        QCOMPARE(other.lastLeft(), 179);
        QCOMPARE(other.startedValues(), QList<int>{600});
    }

    void capacityCut_data()
    {
        QTest::addColumn<float>("capacity");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<int>("left");
        QTest::addColumn<QVector<Call>>("calls");
        QTest::newRow("below the threshold") << 29.5f << false << 9 << QVector<Call>{{true, 2}};
        QTest::newRow("at the threshold") << 30.0f << false << 299 << QVector<Call>();
        QTest::newRow("scheduled countdown, mains failed") << 29.5f << true << 9 << QVector<Call>{{true, 2}};
    }
    void capacityCut()
    {
        QFETCH(float, capacity);
        QFETCH(bool, scheduled);
        QFETCH(int, left);
        QFETCH(QVector<Call>, calls);
        Config config;
        config.capacityThreshold = 30;
        config.upsOff = true;
        config.upsOffMinutes = 2;
        Rig rig(config);
        if (scheduled)
            rig.service->startShutdown(5);
        rig.link.report(M, capacity);
        rig.tick();
        QCOMPARE(rig.lastLeft(), left);
        QCOMPARE(rig.link.calls, calls);
    }

    void upsOffWithTenAndTwoSecondsLeft_data()
    {
        QTest::addColumn<bool>("upsOff");
        QTest::addColumn<QList<int>>("atTicks");
        QTest::newRow("on") << true << QList<int>{1, 9};
        QTest::newRow("off") << false << QList<int>();
    }
    void upsOffWithTenAndTwoSecondsLeft()
    {
        QFETCH(bool, upsOff);
        QFETCH(QList<int>, atTicks);
        Config config;
        config.battLowMinutes = 0;
        config.upsOff = upsOff;
        config.upsOffMinutes = 4;
        config.osOff = false;
        Rig rig(config);
        rig.link.report(M | B);
        QCOMPARE(rig.startedValues(), QList<int>{10});
        QList<int> sentAt;
        for (int tick = 1; tick <= 12; ++tick) {
            const int before = rig.link.calls.size();
            rig.tick();
            if (rig.link.calls.size() > before)
                sentAt.append(tick);
        }
        QCOMPARE(sentAt, atTicks);
        for (const Call &call : rig.link.calls)
            QCOMPARE(call, Call(true, 4));
        QCOMPARE(rig.leftValues(), countdown(10));
    }

    void mainsReturn_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("cancels a fault countdown") << false;
        QTest::newRow("keeps a scheduled countdown") << true;
    }
    void mainsReturn()
    {
        QFETCH(bool, scheduled);
        Rig rig;
        if (scheduled)
            rig.service->startShutdown(0);
        rig.link.report(M);
        rig.tick(3);
        rig.link.report(0);
        rig.tick(20);
        if (scheduled) {
            QCOMPARE(rig.startedValues(), QList<int>{10});
            QCOMPARE(rig.leftValues(), countdown(10));
            QCOMPARE(rig.link.calls, QVector<Call>());
            QCOMPARE(m_power.calls, 1);
        } else {
            QCOMPARE(rig.startedValues(), (QList<int>{300, 0}));
            QCOMPARE(rig.leftValues(), (QList<int>{299, 298, 297}));
            QCOMPARE(rig.link.calls, QVector<Call>{Call(false, 0)});
            QCOMPARE(m_power.calls, 0);
        }
    }

    // The program takes the link with no hand-over state of this boot, while
    // the alarm record holds a failure of this boot that is still raised: the
    // countdown goes on from the stored time of the failure. Its UPS-off
    // commands fall when the other program's would have (at 10 and 2 s
    // left); one whose moment has passed is made up once the UPS reports no
    // output switching off (bit 6); an end that has passed comes only once
    // the UPS still reports the fault.
    void countdownGoesOnAfterATake_data()
    {
        QTest::addColumn<StoredRows>("rows");
        QTest::addColumn<int>("mainFaultMinutes");
        QTest::addColumn<int>("battLowMinutes");
        QTest::addColumn<int>("report");           // the first status, -1: none
        QTest::addColumn<QList<int>>("started");
        QTest::addColumn<QList<int>>("upsOffAtTicks"); // 0: at the first status
        QTest::addColumn<int>("powerOffAtTick");     // -1: none

        using A = Alarm;
        const int S = 0x40; // output switching off
        QTest::newRow("45 s into a minute") << StoredRows{{A::MainsFault, 45}} << 1 << 1 << int(M) << QList<int>{15}
                                            << QList<int>{6, 14} << 15;
        QTest::newRow("45 s into a minute, the UPS silent") << StoredRows{{A::MainsFault, 45}} << 1 << 1 << -1
                                                            << QList<int>{15} << QList<int>{6, 14} << 15;
        QTest::newRow("55 s in, the UPS switching off") << StoredRows{{A::MainsFault, 55}} << 1 << 1 << int(M | S)
                                                        << QList<int>{5} << QList<int>{4} << 5;
        QTest::newRow("55 s in, the command lost") << StoredRows{{A::MainsFault, 55}} << 1 << 1 << int(M)
                                                   << QList<int>{5} << QList<int>{0, 4} << 5;
        QTest::newRow("run out, the fault still there") << StoredRows{{A::MainsFault, 70}} << 1 << 1 << int(M)
                                                        << QList<int>{1} << QList<int>{0} << 1;
        QTest::newRow("run out, the UPS silent") << StoredRows{{A::MainsFault, 70}} << 1 << 1 << -1 << QList<int>{}
                                                 << QList<int>{} << -1;
        QTest::newRow("run out, the mains back") << StoredRows{{A::MainsFault, 70}} << 1 << 1 << 0 << QList<int>{0}
                                                 << QList<int>{} << -1;
        QTest::newRow("the mains back meanwhile") << StoredRows{{A::MainsFault, 30}} << 1 << 1 << 0
                                                  << QList<int>{30, 0} << QList<int>{} << -1;
        QTest::newRow("battery low during the failure")
            << StoredRows{{A::MainsFault, 100}, {A::BattVolLow, 20}} << 5 << 1 << int(M | B) << QList<int>{40}
            << QList<int>{31, 39} << 40;
        QTest::newRow("battery low with the failure")
            << StoredRows{{A::BattVolLow, 101}, {A::MainsFault, 100}} << 5 << 2 << int(M | B) << QList<int>{20}
            << QList<int>{11, 19} << 20;
        // Only the hand-over state carries a countdown past mains return.
        QTest::newRow("the mains back, the battery low")
            << StoredRows{{A::MainsFault, 100}, {A::BattVolLow, 90}, {A::MainsNormal, 50}} << 5 << 2 << int(B)
            << QList<int>{} << QList<int>{} << -1;
        QTest::newRow("a failure before this boot") << StoredRows{{A::MainsFault, 3700}} << 1 << 1 << int(M)
                                                    << QList<int>{60} << QList<int>{51, 59} << 60;
        QTest::newRow("no failure stored") << StoredRows{{A::MainsFault, 100}, {A::MainsNormal, 50}} << 1 << 1
                                           << 0 << QList<int>{} << QList<int>{} << -1;
        QTest::newRow("no mains minutes") << StoredRows{{A::MainsFault, 45}} << 0 << 1 << int(M) << QList<int>{}
                                          << QList<int>{} << -1;
    }
    void countdownGoesOnAfterATake()
    {
        QFETCH(StoredRows, rows);
        QFETCH(int, mainFaultMinutes);
        QFETCH(int, battLowMinutes);
        QFETCH(int, report);
        QFETCH(QList<int>, started);
        QFETCH(QList<int>, upsOffAtTicks);
        QFETCH(int, powerOffAtTick);

        Config config;
        config.mainFaultMinutes = mainFaultMinutes;
        config.battLowMinutes = battLowMinutes;
        config.upsOff = true;
        config.upsOffMinutes = 1;
        Rig rig(config);
        rig.service->setClock([] { return takeTime; });
        rig.link.take(recordOf(rows));
        if (report >= 0)
            rig.link.report(quint8(report));
        QList<int> upsOffAt;
        for (const Call &call : qAsConst(rig.link.calls)) {
            if (call.first)
                upsOffAt.append(0);
        }
        int poweredAt = -1;
        for (int tick = 1; tick <= 60; ++tick) {
            const int before = rig.link.calls.size();
            rig.tick();
            if (rig.link.calls.size() > before && rig.link.calls.last().first)
                upsOffAt.append(tick);
            if (m_power.calls > 0 && poweredAt < 0)
                poweredAt = tick;
        }
        QCOMPARE(rig.startedValues(), started);
        QCOMPARE(upsOffAt, upsOffAtTicks);
        QCOMPARE(poweredAt, powerOffAtTick);
        QCOMPARE(m_power.calls, powerOffAtTick < 0 ? 0 : 1);
        // Mains return cancels what the other program may have asked of the
        // UPS.
        if (started.value(started.size() - 1, -1) == 0)
            QCOMPARE(rig.link.calls, QVector<Call>{Call(false, 0)});
    }

    // A program takes the link (a start, a hand-over, a restart) during an
    // episode. The countdown goes on only where the program that held the link
    // was running it in this boot, timed on the boot clock whatever the wall
    // clocks say, each UPS-off command and the power-off once; anything else
    // starts afresh from the UPS's first status. Takes fall off the whole
    // second; one minute of mains minutes, UPS-off commands on.
    void takeAndStart_data()
    {
        QTest::addColumn<int>("holderStatus");  // what the program that held the link saw; -1: none held it
        QTest::addColumn<bool>("earlierBoot");   // it held the link before the machine started again
        QTest::addColumn<int>("holderTicks");
        QTest::addColumn<int>("takeAtMs");      // after the failure
        QTest::addColumn<int>("wallShift");     // seconds the taking program's wall clock is off
        QTest::addColumn<Rows>("rows");         // the alarm record the taking program reads
        QTest::addColumn<int>("takerStatus");   // the first status it is given
        QTest::addColumn<QList<int>>("started"); // its shutdownStarted values
        QTest::addColumn<QList<int>>("upsOffAt"); // both programs' UPS-off commands, ms after the failure
        QTest::addColumn<QList<int>>("powerOffAt");

        using A = Alarm;
        const int S = 0x40; // output switching off
        const int day = 86400;
        const int hour = 3600 * 1000;
        const Rows failed{{A::MainsFault, 0}};
        const Rows daysAgo{{A::MainsFault, -3 * day}, {A::BattVolLow, -3 * day + 200}, {A::MainsNormal, -3 * day + 300}};
        const Rows minutesAgo{{A::MainsFault, -600}, {A::BattVolLow, -590}, {A::MainsNormal, -300}};
        const QList<int> none;

        QTest::newRow("on mains, battery low, the failure ended days ago: a start")
            << -1 << false << 0 << 500 << 0 << daysAgo << int(B) << none << none << none;
        QTest::newRow("on mains, battery low, the failure ended minutes ago: a start")
            << -1 << false << 0 << 500 << 0 << minutesAgo << int(B) << none << none << none;
        QTest::newRow("on mains, battery low, the failure ended minutes ago: a hand-over")
            << int(B) << false << 20 << 20500 << 0 << minutesAgo << int(B) << none << none << none;
        QTest::newRow("cold start, the countdown of the earlier boot in the hand-over state")
            << int(M) << true << 60 << hour + 500 << 0 << failed << int(M) << QList<int>{60}
            << QList<int>{51000, 59000, hour + 51500, hour + 59500} << QList<int>{60000, hour + 60500};
        QTest::newRow("cold start, no hand-over state")
            << -1 << true << 0 << hour + 500 << 0 << failed << int(M) << QList<int>{60}
            << QList<int>{hour + 51500, hour + 59500} << QList<int>{hour + 60500};
        QTest::newRow("a failure stored in the future (the clock set back), no hand-over state")
            << -1 << false << 0 << 500 << 0 << Rows{{A::MainsFault, 7200}} << int(M) << QList<int>{60}
            << QList<int>{51500, 59500} << QList<int>{60500};
        QTest::newRow("desktop program killed 45.5 s into the countdown")
            << int(M) << false << 45 << 45500 << 0 << failed << int(M) << QList<int>{14}
            << QList<int>{50500, 58500} << QList<int>{59500};
        QTest::newRow("... the taking program's clock 180 s behind")
            << int(M) << false << 45 << 45500 << -180 << failed << int(M) << QList<int>{14}
            << QList<int>{50500, 58500} << QList<int>{59500};
        QTest::newRow("... 180 s ahead")
            << int(M) << false << 45 << 45500 << 180 << failed << int(M) << QList<int>{14}
            << QList<int>{50500, 58500} << QList<int>{59500};
        QTest::newRow("... an hour ahead")
            << int(M) << false << 45 << 45500 << 3600 << failed << int(M) << QList<int>{14}
            << QList<int>{50500, 58500} << QList<int>{59500};
        QTest::newRow("service restarted 20.5 s into the countdown")
            << int(M) << false << 20 << 20500 << 0 << failed << int(M) << QList<int>{39}
            << QList<int>{50500, 58500} << QList<int>{59500};
        QTest::newRow("the mains back during the hand-over")
            << int(M) << false << 20 << 20500 << 0 << failed << 0 << QList<int>{39, 0} << none << none;
        QTest::newRow("a take at exactly 10 s left")
            << int(M) << false << 50 << 50000 << 0 << failed << int(M) << QList<int>{10}
            << QList<int>{51000, 59000} << QList<int>{60000};
        QTest::newRow("a take right after the UPS-off at 10 s left")
            << int(M) << false << 51 << 51000 << 0 << failed << int(M) << QList<int>{9}
            << QList<int>{51000, 59000} << QList<int>{60000};
        QTest::newRow("the UPS-off at 2 s left falls into the hand-over")
            << int(M) << false << 51 << 58500 << 0 << failed << int(M | S) << QList<int>{1}
            << QList<int>{51000, 58500} << QList<int>{59500};
        QTest::newRow("a take after the countdown has ended")
            << int(M) << false << 60 << 70500 << 0 << failed << int(M) << none
            << QList<int>{51000, 59000} << QList<int>{60000};
    }
    void takeAndStart()
    {
        QFETCH(int, holderStatus);
        QFETCH(bool, earlierBoot);
        QFETCH(int, holderTicks);
        QFETCH(int, takeAtMs);
        QFETCH(int, wallShift);
        QFETCH(Rows, rows);
        QFETCH(int, takerStatus);
        QFETCH(QList<int>, started);
        QFETCH(QList<int>, upsOffAt);
        QFETCH(QList<int>, powerOffAt);

        Config config;
        config.mainFaultMinutes = 1;
        config.battLowMinutes = 1;
        config.upsOff = true;
        Timeline timeline;
        Rig holder(config);
        if (holderStatus >= 0) {
            m_boot.id = earlierBoot ? EarlierBoot : ThisBoot;
            holder.service->setClock([] { return failureTime; });
            runProgram(holder, AlarmRecord(), 0, holderStatus, holderTicks, &timeline);
        }

        // A new boot is half a minute old at the take.
        m_boot.id = ThisBoot;
        m_boot.ms = earlierBoot ? 30000 : BootToFailureMs + takeAtMs;
        Rig taker(config);
        const QDateTime wall = failureTime.addMSecs(takeAtMs).addSecs(wallShift);
        taker.service->setClock([wall] { return wall; });
        runProgram(taker, recordAt(rows), takeAtMs, takerStatus, 70, &timeline);

        QCOMPARE(taker.startedValues(), started);
        QCOMPARE(timeline.upsOff, upsOffAt);
        QCOMPARE(timeline.powerOff, powerOffAt);
    }

    // The program that held the link was killed while the command file ran
    // at the end of the countdown: the taking program does not run it again,
    // and powers off when the wait would have run out there (at once when
    // only the command's end, unseen from here, could end it).
    void takeDuringTheCommandWait_data()
    {
        QTest::addColumn<int>("execMinutes");
        QTest::addColumn<QList<int>>("powerOffAt");
        QTest::newRow("a wait of one minute") << 1 << QList<int>{118500};
        QTest::newRow("no timed end") << 0 << QList<int>{81500};
    }
    void takeDuringTheCommandWait()
    {
        QFETCH(int, execMinutes);
        QFETCH(QList<int>, powerOffAt);
        FakeCommandRunner runner;
        runner.held = true;
        Config config;
        config.mainFaultMinutes = 1;
        config.exec = true;
        config.execMinutes = execMinutes;
        config.execFile = "/opt/slow.sh";
        Timeline timeline;
        Rig holder(config);
        runProgram(holder, AlarmRecord(), 0, M, 80, &timeline);
        QTRY_COMPARE_WITH_TIMEOUT(runner.files().size(), 1, 5000);
        Rig taker(config);
        m_boot.ms = BootToFailureMs + 80500;
        runProgram(taker, recordAt({{Alarm::MainsFault, 0}}), 80500, M, 60, &timeline);
        QCOMPARE(timeline.powerOff, powerOffAt);
        QCOMPARE(runner.files().size(), 1);
        QCOMPARE(taker.startedValues(), QList<int>());
    }

    // The battery-low minutes count only while the UPS reports the battery
    // low: a mains failure after a battery-low episode that has ended gets
    // the mains minutes. A battery-low bit still remembered while the battery
    // is low again leaves the mains minutes too, as before.
    void mainsMinutesAfterABatteryLowEpisode_data()
    {
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<QList<int>>("started");
        QTest::newRow("battery low with the failure, then a failure with a healthy battery")
            << Statuses{M | B, 0, M} << QList<int>{180, 0, 300};
        QTest::newRow("the battery recovered during the failure")
            << Statuses{M | B, M, 0, M} << QList<int>{180, 0, 300};
        QTest::newRow("the battery low again, the bit still remembered")
            << Statuses{M | B, 0, M | B} << QList<int>{180, 0, 300};
        QTest::newRow("battery low only with the second failure")
            << Statuses{M, 0, M | B} << QList<int>{300, 0, 180};
    }
    void mainsMinutesAfterABatteryLowEpisode()
    {
        QFETCH(Statuses, statuses);
        QFETCH(QList<int>, started);
        Rig rig;
        for (int status : statuses) {
            rig.link.report(quint8(status));
            rig.tick();
        }
        QCOMPARE(rig.startedValues(), started);
    }

    // The capacity cut waits for a capacity that the link has read: right
    // after a take or a lost link the UPS's capacity is unknown, not 0 %.
    void capacityCutWaitsForAReading()
    {
        Config config;
        config.capacityThreshold = 50;
        Rig rig(config);
        rig.link.report(M, 100);
        rig.tick();
        rig.link.state.capacityKnown = false;
        rig.link.state.battCapacity = 0;
        rig.tick(3);
        QCOMPARE(rig.lastLeft(), 296);
        rig.link.report(M, 40);
        rig.tick();
        QCOMPARE(rig.lastLeft(), 9);
    }

    void lostLink_data()
    {
        QTest::addColumn<int>("then"); // 0: mains still failed, 1: mains back, 2: link stopped on purpose
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("UPS back, mains still failed") << 0 << false;
        QTest::newRow("UPS back, mains back") << 1 << true;
        QTest::newRow("link stopped on purpose") << 2 << true;
    }
    void lostLink()
    {
        QFETCH(int, then);
        QFETCH(bool, cancelled);
        Config config;
        config.capacityThreshold = 30;
        Rig rig(config);
        rig.link.report(M, 80);
        rig.tick();
        rig.link.lose(); // status and capacity read 0 now
        rig.tick();
        QCOMPARE(rig.startedValues(), QList<int>{300});
        QCOMPARE(rig.lastLeft(), 298);
        QCOMPARE(rig.link.calls, QVector<Call>());

        if (then == 0)
            rig.link.report(M, 80);
        else if (then == 1)
            rig.link.report(0, 80);
        else
            rig.service->linkStopped();
        rig.tick();
        if (cancelled) {
            QCOMPARE(rig.startedValues(), (QList<int>{300, 0}));
            // Mains return tells the UPS to keep its output on; a hand-over
            // leaves the UPS, and what it was told, to the other program.
            QCOMPARE(rig.link.calls, then == 2 ? QVector<Call>() : QVector<Call>{Call(false, 0)});
            QCOMPARE(rig.lastLeft(), 298);
        } else {
            QCOMPARE(rig.startedValues(), QList<int>{300});
            QCOMPARE(rig.lastLeft(), 297);
        }
    }

    void masterSwitchOffDisarms()
    {
        Rig rig;
        rig.link.report(M);
        rig.tick();
        rig.service->setWendraOffEnable(false);
        QCOMPARE(rig.startedValues(), (QList<int>{300, 0}));
        QCOMPARE(rig.link.calls, QVector<Call>{Call(false, 0)});
        rig.tick(5);
        rig.link.report(M | B);
        QCOMPARE(rig.leftValues(), QList<int>{299});
        QCOMPARE(rig.startedValues(), (QList<int>{300, 0}));

        rig.service->setWendraOffEnable(false); // already off: nothing
        QCOMPARE(rig.link.calls.size(), 1);
        rig.service->setWendraOffEnable(true);
        QCOMPARE(rig.startedValues(), (QList<int>{300, 0}));
        rig.link.report(M); // still failed: a new edge, as the memory was cleared
        QCOMPARE(rig.startedValues(), (QList<int>{300, 0, 300}));

        Rig idle;
        idle.service->setWendraOffEnable(false); // no countdown: still cancels
        QCOMPARE(idle.startedValues(), QList<int>{0});
        QCOMPARE(idle.link.calls, QVector<Call>{Call(false, 0)});
    }

    void startShutdownIgnoredWhileCounting()
    {
        Config config;
        config.osOff = false;
        Rig rig(config);
        rig.service->startShutdown(0);
        rig.service->startShutdown(2);
        rig.tick(10);
        QCOMPARE(rig.startedValues(), QList<int>{10});
        rig.service->startShutdown(2);
        QCOMPARE(rig.startedValues(), (QList<int>{10, 120}));
    }

    void settingsReloadLeavesTheCountdown()
    {
        Rig rig;
        rig.link.report(M);
        Settings::instance()->setSettings(Settings::ShutdownEnable, false);
        Settings::instance()->setSettings(Settings::ShutdownMainFaultTime, 7);
        rig.service->onSettingsChanged();
        QCOMPARE(rig.service->wendraOffEnable(), false);
        QCOMPARE(rig.service->mainFaultOffTime(), 7);
        rig.link.report(0); // ignored now
        rig.tick();
        QCOMPARE(rig.startedValues(), QList<int>{300});
        QCOMPARE(rig.lastLeft(), 299);
    }

    void propertiesStoreChangedValues_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("wendraOffEnable") << QByteArray("wendraOffEnable") << int(Settings::ShutdownEnable) << QVariant(false) << QVariant(false);
        QTest::newRow("mainFaultOffTime") << QByteArray("mainFaultOffTime") << int(Settings::ShutdownMainFaultTime) << QVariant(9) << QVariant(9);
        QTest::newRow("battLowOffTime") << QByteArray("battLowOffTime") << int(Settings::ShutdownBattLowTime) << QVariant(4) << QVariant(4);
        QTest::newRow("mainFaultOffCap") << QByteArray("mainFaultOffCap") << int(Settings::ShutdownMainFaultCap) << QVariant(35) << QVariant(35);
        QTest::newRow("shutdownMode") << QByteArray("shutdownMode") << int(Settings::ShutdownMode) << QVariant(2) << QVariant(2);
        QTest::newRow("autoSaveEnable") << QByteArray("autoSaveEnable") << int(Settings::ShutdownAutoSave) << QVariant(true) << QVariant(true);
        QTest::newRow("upsOffEnable") << QByteArray("upsOffEnable") << int(Settings::ShutdownUPSOff) << QVariant(true) << QVariant(true);
        QTest::newRow("upsOffTime") << QByteArray("upsOffTime") << int(Settings::ShutdownUPSOffTime) << QVariant(6) << QVariant(6);
        QTest::newRow("execEnable") << QByteArray("execEnable") << int(Settings::ShutdownExec) << QVariant(5) << QVariant(1);
        QTest::newRow("execTime") << QByteArray("execTime") << int(Settings::ShutdownExecTime) << QVariant(3) << QVariant(3);
        QTest::newRow("execFile") << QByteArray("execFile") << int(Settings::ShutdownExecFile) << QVariant("/opt/x y.sh") << QVariant("/opt/x y.sh");
        QTest::newRow("osOffEnable") << QByteArray("osOffEnable") << int(Settings::ShutdownOsOff) << QVariant(false) << QVariant(false);
    }
    void propertiesStoreChangedValues()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, type);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        Rig rig;
        QVERIFY(rig.service->setProperty(property, written));
        QCOMPARE(rig.service->property(property), read);
        QCOMPARE(Settings::instance()->getSettings(type).toString(), read.toBool() && property == "execEnable" ? QString("true") : read.toString());
        // An equal value is not written again.
        Settings::instance()->setSettings(type, QStringLiteral("marker"));
        QVERIFY(rig.service->setProperty(property, written));
        QCOMPARE(Settings::instance()->getSettings(type).toString(), QString("marker"));
    }

    void endWithoutCommand_data()
    {
        QTest::addColumn<bool>("osOff");
        QTest::newRow("power off") << true;
        QTest::newRow("power off not enabled") << false;
    }
    void endWithoutCommand()
    {
        QFETCH(bool, osOff);
        Config config;
        config.osOff = osOff;
        Rig rig(config);
        QByteArray recordAtPowerOff;
        m_power.onPowerOff = [&] { recordAtPowerOff = readWhole(recordPath()); };
        rig.service->startShutdown(0);
        rig.tick(9);
        QCOMPARE(m_power.calls, 0);
        rig.tick();
        QCOMPARE(m_power.calls, osOff ? 1 : 0);
        QCOMPARE(recordAtPowerOff,
                 osOff ? QByteArray("{\n    \"Editor\": [\n        \"notes.txt\"\n    ]\n}\n") : QByteArray());
        rig.tick(30);
        QCOMPARE(m_power.calls, osOff ? 1 : 0);
        QCOMPARE(m_windows.calls, osOff ? 1 : 0);
    }

    void quickCommandThenPowerOff()
    {
        const QString marker = work() + "/marker";
        Config config;
        config.exec = true;
        config.execFile = work() + "/quick.sh";
        QVERIFY(writeScript(config.execFile, "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n", 0755));
        RecordedRuns runs;
        Rig rig(config);
        rig.service->startShutdown(0);
        rig.tick(10);
        QTRY_VERIFY_WITH_TIMEOUT(runs.allEnded(), 5000);
        QCOMPARE(readWhole(marker), QByteArray("ran\n"));
        QCOMPARE(m_power.calls, 0);
        // The tick after the command's end, well before the one-minute wait
        // runs out.
        rig.tick();
        QCOMPARE(m_power.calls, 1);
        rig.tick(70);
        QCOMPARE(m_power.calls, 1);
    }

    // The one-second tick rests while there is nothing to count and takes up
    // again when there is: a countdown started at rest counts down second by
    // second, and a command run that outlives the countdown powers off at the
    // tick after its end.
    void restingTickWakesForWork()
    {
        FakeCommandRunner runner;
        runner.held = true;
        Rig rig(untimedCommand());
        rig.service->start();
        rig.service->startShutdown(0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.leftValues(), (QList<int>{9, 8}), 3000);
        rig.tick(8); // the rest of the countdown at once; the run starts
        QTRY_COMPARE_WITH_TIMEOUT(runner.files().size(), 1, 5000);
        QCOMPARE(m_power.calls, 0);
        runner.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_power.calls, 1, 3000);
    }

    void hangingCommand_data()
    {
        QTest::addColumn<int>("execMinutes");
        QTest::newRow("wait of one minute") << 1;
        QTest::newRow("execTime 0: no timed end") << 0;
    }
    void hangingCommand()
    {
        QFETCH(int, execMinutes);
        const QString pidFile = work() + "/pid";
        Config config;
        config.exec = true;
        config.execMinutes = execMinutes;
        config.execFile = work() + "/hang.sh";
        QVERIFY(writeScript(config.execFile, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nsleep 60\n", 0755));
        RecordedRuns runs;
        Rig rig(config);
        rig.service->startShutdown(0);
        rig.tick(10); // the run starts in the tenth tick
        QTRY_VERIFY_WITH_TIMEOUT(!readWhole(pidFile).isEmpty(), 5000);
        rig.tick(58);
        QCOMPARE(m_power.calls, 0);
        rig.tick(); // the sixtieth tick counted from the one that started the run
        QCOMPARE(m_power.calls, execMinutes == 1 ? 1 : 0);
        rig.tick(200);
        QCOMPARE(m_power.calls, execMinutes == 1 ? 1 : 0);

        // The command ends at last: the power-off comes with the next tick,
        // or came already when the wait ran out, and only once.
        QCOMPARE(::kill(-readWhole(pidFile).trimmed().toInt(), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(runs.allEnded(), 5000);
        rig.tick();
        QCOMPARE(m_power.calls, 1);
        rig.tick(10);
        QCOMPARE(m_power.calls, 1);
    }

    void endOfACancelledRunIsIgnored()
    {
        FakeCommandRunner runner;
        runner.held = true;
        Rig rig(untimedCommand());
        rig.link.report(M | B); // 3 minutes
        rig.tick(180);
        QTRY_COMPARE_WITH_TIMEOUT(runner.files().size(), 1, 5000);
        rig.link.report(0); // mains back: cancelled while the command runs
        runner.release();
        QTRY_VERIFY_WITH_TIMEOUT(runner.threads().at(0).isNull(), 5000);
        rig.tick(5);
        QCOMPARE(m_power.calls, 0);

        // The next countdown runs its own command, and only its end counts.
        rig.link.report(M);
        rig.tick(300);
        QTRY_COMPARE_WITH_TIMEOUT(runner.files().size(), 2, 5000);
        rig.tick(5);
        QCOMPARE(m_power.calls, 0);
        runner.release();
        QTRY_VERIFY_WITH_TIMEOUT(runner.threads().at(1).isNull(), 5000);
        rig.tick();
        QCOMPARE(m_power.calls, 1);
        QCOMPARE(runner.files(), (QStringList{"/opt/end.sh", "/opt/end.sh"}));
    }

    void commandEndAfterTheWaitPowersOffNoMore()
    {
        FakeCommandRunner runner;
        runner.held = true;
        Config config;
        config.exec = true;
        config.execMinutes = 1;
        config.execFile = "/opt/slow.sh";
        Rig rig(config);
        rig.service->startShutdown(0);
        rig.tick(69); // the wait runs out in the sixtieth tick of the run
        QCOMPARE(m_power.calls, 1);
        QTRY_COMPARE_WITH_TIMEOUT(runner.files().size(), 1, 5000);
        runner.release();
        QTRY_VERIFY_WITH_TIMEOUT(runner.threads().at(0).isNull(), 5000);
        rig.tick(5);
        QCOMPARE(m_power.calls, 1);
    }

private:
    static QString work() { return TestSupport::dataRoot() + "/work"; }
    static QString recordPath() { return TestSupport::dataRoot() + "/data/shutdown.log"; }

    // One program's part of an episode: from its take at `atMs` after the
    // failure (its clocks set for that moment), the status it is given then
    // (-1: none) and `ticks` ticks a second apart, with the boot clock moved
    // along; what it sends and powers off goes into `timeline`.
    void runProgram(Rig &rig, const AlarmRecord &record, int atMs, int status, int ticks, Timeline *timeline)
    {
        const qint64 bootAtTake = m_boot.ms;
        auto note = [&](int at, int sentBefore, int poweredBefore) {
            for (int i = sentBefore; i < rig.link.calls.size(); ++i) {
                if (rig.link.calls.at(i).first)
                    timeline->upsOff.append(at);
            }
            for (int i = poweredBefore; i < m_power.calls; ++i)
                timeline->powerOff.append(at);
        };
        int sent = rig.link.calls.size();
        int powered = m_power.calls;
        rig.link.take(record);
        if (status >= 0)
            rig.link.report(quint8(status));
        note(atMs, sent, powered);
        for (int tick = 1; tick <= ticks; ++tick) {
            m_boot.ms = bootAtTake + tick * 1000;
            sent = rig.link.calls.size();
            powered = m_power.calls;
            rig.tick();
            note(atMs + tick * 1000, sent, powered);
        }
    }

    static AlarmRecord recordAt(const Rows &rows)
    {
        AlarmRecord record;
        for (const Row &row : rows)
            record.addRow(row.code, failureTime.addSecs(row.seconds));
        return record;
    }

    FakeBootClock m_boot;
    FakeSystemPower m_power;
    FakeWindowList m_windows;
};

TOLVANE_TEST_MAIN(TestServiceShutdown)
#include "tst_serviceshutdown.moc"
