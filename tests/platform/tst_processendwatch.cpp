#include "common/testsupport.h"
#include "platform/processendwatch.h"

#include <QSignalSpy>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The end of a real child process, told as it happens.
namespace {
pid_t startSleeper()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return child;
}
} // namespace

class TestProcessEndWatch : public QObject
{
    Q_OBJECT
private slots:
    // Told once as the process ends (before anyone has reaped it), and at
    // once for one that has ended already; nothing while it runs.
    void endIsToldAsItHappens()
    {
        const pid_t child = startSleeper();
        QVERIFY(child > 0);
        ProcessEndWatch watch;
        QSignalSpy ended(&watch, &ProcessEndWatch::ended);
        QVERIFY(watch.watch(child));
        QVERIFY(watch.isWatching());
        QVERIFY(!ended.wait(200));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(child, SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 2000);
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(!watch.isWatching());

        // Ended, not yet reaped.
        QVERIFY(watch.watch(child));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 2000);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QTest::qWait(50);
        QCOMPARE(ended.count(), 2);
    }

    // A process that does not run, or no process id at all, cannot be watched.
    void nothingToWatch()
    {
        const pid_t child = startSleeper();
        QVERIFY(child > 0);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ProcessEndWatch watch;
        QVERIFY(!watch.watch(child));
        QVERIFY(!watch.watch(0));
        QVERIFY(!watch.watch(-1));
        QVERIFY(!watch.watch(qint64(1) << 40));
        QVERIFY(!watch.isWatching());
    }
};

TOLVANE_TEST_MAIN(TestProcessEndWatch)
#include "tst_processendwatch.moc"
