#include "common/fakeplatform.h"
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "serviceshutdown/shutdowntask.h"
#include "common/scriptfile.h"

#include <QPointer>

#include <csignal>

// The command run: a thread that runs the command file to its end and then
// deletes itself.
class TestShutDownTask : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
    }
    void cleanup()
    {
        // A hanging command left behind by a failed check.
        bool ok = false;
        const pid_t pid = readWhole(work() + "/pid").trimmed().toInt(&ok);
        if (ok && pid > 1)
            ::kill(-pid, SIGKILL);
    }

    void runsInAThreadOfItsOwnAndDeletesItself()
    {
        FakeCommandRunner runner;
        runner.held = true;
        MessageCatcher messages;
        const QString file = "/opt/some dir/run \"me\".sh";
        QPointer<ShutDownTask> task = new ShutDownTask(file);
        QSignalSpy finished(task.data(), &QThread::finished);
        task->start(QThread::InheritPriority);

        QTRY_COMPARE_WITH_TIMEOUT(runner.files(), QStringList{file}, 5000);
        QVERIFY(runner.threads().at(0) != QThread::currentThread());
        QCOMPARE(runner.threads().at(0).data(), static_cast<QThread *>(task.data()));
        QVERIFY(messages.contains(QtInfoMsg, "Execute command file: \"/opt/some dir/run \\\"me\\\".sh\""));
        // Nothing to wait for: the run is held, so a short look only shows
        // that the thread does not end on its own.
        QVERIFY(!finished.wait(50));
        QVERIFY(task && task->isRunning());

        runner.release();
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        QCOMPARE(finished.count(), 1);
    }

    void runsARealScript_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("executable") << 0755;
        QTest::newRow("not executable") << 0644;
    }
    void runsARealScript()
    {
        QFETCH(int, mode);
        const QString marker = work() + "/marker";
        const QString script = work() + "/quick one.sh";
        QVERIFY(writeScript(script, "#!/bin/sh\necho done > '" + marker.toUtf8() + "'\n", mode_t(mode)));
        QPointer<ShutDownTask> task = new ShutDownTask(script);
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        QCOMPARE(readWhole(marker), QByteArray("done\n"));
    }

    void waitsForAHangingCommand()
    {
        const QString pidFile = work() + "/pid";
        const QString script = work() + "/hang.sh";
        QVERIFY(writeScript(script, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nsleep 60\n", 0755));
        QPointer<ShutDownTask> task = new ShutDownTask(script);
        QSignalSpy finished(task.data(), &QThread::finished);
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(!readWhole(pidFile).isEmpty(), 5000);
        // Nothing to wait for: the command hangs, so a short look only shows
        // that the run does not end before it.
        QVERIFY(!finished.wait(100));
        QVERIFY(task && task->isRunning());
        QCOMPARE(finished.count(), 0);

        // The command is a session and process group of its own: end all of it.
        const pid_t pid = readWhole(pidFile).trimmed().toInt();
        QCOMPARE(::getsid(pid), pid);
        QCOMPARE(::kill(-pid, SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        QCOMPARE(finished.count(), 1);
    }

    void finishesWhenNothingCanRun_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty path") << QString() << "No command file to run";
        QTest::newRow("missing file") << "/nonexistent/run.sh" << "could not be started: it does not exist";
    }
    void finishesWhenNothingCanRun()
    {
        QFETCH(QString, file);
        QFETCH(QString, warning);
        MessageCatcher messages;
        QPointer<ShutDownTask> task = new ShutDownTask(file);
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        QVERIFY2(messages.contains(QtWarningMsg, warning), qPrintable(messages.texts().join('\n')));
    }

private:
    static QString work() { return TestSupport::dataRoot() + "/work"; }
};

TOLVANE_TEST_MAIN(TestShutDownTask)
#include "tst_shutdowntask.moc"
