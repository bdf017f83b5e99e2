// The desktop-program watch of the service program against the UPS simulator,
// with a process table that the test controls: the link is let go while the
// desktop program runs and taken back, with the settings file read again,
// when it has ended; an unreadable process table changes nothing; the link
// waits for the desktop program to ask for it, or for as long as one that
// asks takes.
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "handover/linkrequest.h"
#include "platform/bootclock.h"
#include "platform/processlist.h"
#include "service/servicebackend.h"
#include "servicescheduletask/servicescheduletask.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <unistd.h>

namespace {

class ScriptedProcessList : public ProcessList
{
public:
    Answer isRunning(const Program &program, QVector<int> *found) const override
    {
        asked.append(program);
        if (found)
            *found = impostors;
        return answer;
    }
    Answer answer = Answer::NotRunning;
    QVector<int> impostors;
    mutable QVector<Program> asked;
};

// The boot clock, moved by hand; the boot's identity is the machine's.
class HandBootClock : public BootClock
{
public:
    qint64 msSinceBoot() override { return now; }
    QByteArray bootId() override { return LinuxBootClock().bootId(); }
    qint64 now = 1000000;
};

bool holdsPort(const QString &link)
{
    const QString device = QFileInfo(link).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
            return true;
    }
    return false;
}

QString configPath()
{
    return TestSupport::dataRoot() + "/cfg/config.cfg";
}

} // namespace

class TestServiceBackend : public QObject
{
    Q_OBJECT

    UpsSimulator ups;
    ScriptedProcessList processes;
    HandBootClock bootClock;
    ServiceBackend *backend = nullptr;

    // The answer of the process table, then one watch tick.
    void tick(ProcessList::Answer answer)
    {
        processes.answer = answer;
        backend->onTimerTimeout();
    }

private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        QVERIFY(ups.start());
        QSettings file(configPath(), QSettings::IniFormat);
        file.setValue("ups/commType", int(DevComm::COM));
        file.setValue("ups/comPort", ups.portName());
        file.setValue("shutdown/enable", true);
        file.setValue("shutdown/mainFaultTime", 5);
        file.sync();
        Settings::instance()->init();
        Database::instance()->init();
        Alarm::instance()->setMailSink([](const QString &) {});
        ServiceScheduleTask::instance()->start();
        backend = ServiceBackend::instance();
        backend->setProcessList(&processes);
        // Until the last case: a desktop program gets the link as soon as
        // it is seen, as if it had asked for it.
        backend->setWaitForAsk(0);
    }

    void cleanupTestCase()
    {
        BootClock::setInstance(nullptr);
    }

    // The port follows the desktop program's presence; while the process
    // table cannot be read, the previous answer stands.
    void portFollowsTheDesktopProgram()
    {
        using A = ProcessList::Answer;
        processes.answer = A::Running;
        backend->start();
        QVERIFY(backend->isDesktopRunning());
        QVERIFY(!holdsPort(ups.portName()));
        // The desktop program of this installation: "wendra" beside the
        // service, run by the service's own account (or root).
        const ProcessList::Program asked = processes.asked.value(0);
        QCOMPARE(asked.name, QStringLiteral("wendra"));
        QCOMPARE(asked.file, QCoreApplication::applicationDirPath() + QStringLiteral("/wendra"));
        QVERIFY(asked.accounts.contains(uint(::geteuid())));
        QVERIFY(asked.accounts.contains(0u));

        const struct
        {
            A answer;
            bool held;
        } steps[] = {
            {A::Unknown, false}, {A::Running, false}, {A::NotRunning, true}, {A::Unknown, true},
            {A::NotRunning, true}, {A::Running, false}, {A::Unknown, false}, {A::NotRunning, true},
        };
        for (const auto &step : steps) {
            tick(step.answer);
            QCOMPARE(holdsPort(ups.portName()), step.held);
            QCOMPARE(backend->isDesktopRunning(), !step.held);
        }
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 6000);
    }

    // Processes that only bear the desktop program's name take nothing and
    // are logged once while they are there.
    void processesOnlyNamedLikeItAreLoggedOnce()
    {
        tick(ProcessList::Answer::NotRunning);
        QVERIFY(holdsPort(ups.portName()));
        MessageCatcher log;
        processes.impostors = {4242, 4343};
        for (int i = 0; i < 3; ++i)
            tick(ProcessList::Answer::NotRunning);
        processes.impostors.clear();
        tick(ProcessList::Answer::NotRunning);
        processes.impostors = {4444};
        tick(ProcessList::Answer::NotRunning);
        processes.impostors.clear();
        const QStringList lines = log.texts().filter(QStringLiteral("named like the desktop program"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains(QStringLiteral("4242, 4343")), qPrintable(lines.at(0)));
        QVERIFY(holdsPort(ups.portName()));
    }

    // A countdown that a mains failure started here ends when the desktop
    // program takes the link: the UPS is its business from then on. Taken
    // back, the link goes on from the stored failure: its countdown again,
    // less the time gone, until the UPS reports the mains back.
    void handOverEndsAFaultCountdown()
    {
        QVERIFY(DevComm::instance()->isOnline());
        QSignalSpy started(ServiceShutdown::instance(), &ServiceShutdown::shutdownStarted);
        QVERIFY(ups.set({{"status", "10000000"}}));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 5000);
        QCOMPARE(started.at(0).at(0).toInt(), 300);

        tick(ProcessList::Answer::Running);
        QCOMPARE(started.count(), 2);
        QCOMPARE(started.at(1).at(0).toInt(), 0);

        QVERIFY(ups.set({{"status", "00000000"}}));
        tick(ProcessList::Answer::NotRunning);
        QCOMPARE(started.count(), 3);
        QVERIFY2(started.at(2).at(0).toInt() > 290 && started.at(2).at(0).toInt() < 300,
                 qPrintable(started.at(2).at(0).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 6000);
        QCOMPARE(started.count(), 4);
        QCOMPARE(started.at(3).at(0).toInt(), 0);
    }

    // Another program changes the settings file while the desktop program
    // runs; the link taken back uses the file as it then stands.
    void takeBackReadsTheSettingsFileAgain()
    {
        UpsSimulator other;
        QVERIFY(other.start());
        tick(ProcessList::Answer::Running);
        QVERIFY(!holdsPort(ups.portName()));

        QFile file(configPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(QRegularExpression("\\ncomPort=[^\\n]*\\n"), "\ncomPort=" + other.portName() + "\n");
        QVERIFY(text.contains(other.portName()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();

        tick(ProcessList::Answer::NotRunning);
        QVERIFY(holdsPort(other.portName()));
        QVERIFY(!holdsPort(ups.portName()));
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 6000);

        backend->stop();
        QVERIFY(!holdsPort(other.portName()));
        QVERIFY(!DevComm::instance()->isOnline());
    }

    // A desktop program that has appeared gets the link once it asks for it
    // (its window is loaded) or once it has run for the wait without asking
    // (an older build); the UPS is watched here meanwhile. A request left
    // by a desktop program that has ended counts for nothing.
    void linkWaitsForTheDesktopProgramsRequest()
    {
        using A = ProcessList::Answer;
        const QString dataRoot = Settings::instance()->dataPath();
        BootClock::setInstance(&bootClock);
        QVERIFY(LinkRequest::ask(dataRoot));
        bootClock.now += 100;
        backend->setWaitForAsk(10000);
        {
            QSettings file(configPath(), QSettings::IniFormat);
            file.setValue("ups/comPort", ups.portName());
        }
        Settings::instance()->reload();
        processes.answer = A::NotRunning;
        backend->start();
        QVERIFY(holdsPort(ups.portName()));
        bootClock.now += 1000;
        tick(A::Running);
        QVERIFY(holdsPort(ups.portName()));
        bootClock.now += 250;
        tick(A::Running);
        QVERIFY(holdsPort(ups.portName()));
        QTRY_VERIFY_WITH_TIMEOUT(DevComm::instance()->isOnline(), 6000);

        MessageCatcher log;
        QVERIFY(LinkRequest::ask(dataRoot));
        bootClock.now += 250;
        tick(A::Running);
        QVERIFY(!holdsPort(ups.portName()));
        QCOMPARE(log.texts().filter(QStringLiteral("asks for the UPS link")).size(), 1);
        bootClock.now += 1000;
        tick(A::NotRunning);
        QVERIFY(holdsPort(ups.portName()));

        // One that never asks: 250 ms short of the wait, then at the wait.
        bootClock.now += 1000;
        tick(A::Running);
        bootClock.now += 9750;
        tick(A::Running);
        QVERIFY(holdsPort(ups.portName()));
        bootClock.now += 250;
        tick(A::Running);
        QVERIFY(!holdsPort(ups.portName()));
        QCOMPARE(log.texts().filter(QStringLiteral("has not asked for the UPS link")).size(), 1);
        backend->stop();
    }
};

TOLVANE_TEST_MAIN(TestServiceBackend)
#include "tst_servicebackend.moc"
