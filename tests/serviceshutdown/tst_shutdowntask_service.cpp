/*
 * Checks that ShutDownTask runs a command file only when neither the file nor its folder can be
 * changed by its group, by other users or by another owner, and that it never runs a script
 * another user swaps in while it works. Each case writes a shell script that leaves a marker file,
 * starts a task on the script's path and waits until the task object is destroyed. The marker then
 * shows whether the script ran, and a caught warning carries the reason for a refusal. Cases that
 * give files to user 65534 need root and are skipped otherwise.
 */
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "serviceshutdown/shutdowntask.h"
#include "common/scriptfile.h"

#include <QPointer>
#include <QProcess>

#include <unistd.h>

// The service runs a command file with its own privileges, so it runs only a
// file that no other user can change.
class TestShutDownTaskService : public QObject
{
    Q_OBJECT
private slots:
    // Each row sets the script's mode and owner, whether the task gets a symbolic link to it, and
    // the folder's mode and owner; "own, not executable" expects a 0600 file to run, so execute
    // bits are not required.
    void runsOnlyFilesNoOtherUserCanChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner"); // -1: this process's user
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("folderOwner"); // -1: this process's user
        QTest::addColumn<QString>("refusal"); // empty: the file runs
        QTest::newRow("own, 0755") << 0755 << -1 << false << 0755 << -1 << QString();
        QTest::newRow("own, not executable") << 0600 << -1 << false << 0755 << -1 << QString();
        QTest::newRow("own, through a link") << 0700 << -1 << true << 0755 << -1 << QString();
        QTest::newRow("group may write") << 0775 << -1 << false << 0755 << -1
                                         << "its group or other users may change it";
        QTest::newRow("others may write") << 0757 << -1 << false << 0755 << -1
                                          << "its group or other users may change it";
        // The link itself is never writable by others, yet the run is refused for the 0777 target,
        // so the check looks at the file the link points to.
        QTest::newRow("link to a writable file") << 0777 << -1 << true << 0755 << -1
                                                 << "its group or other users may change it";
        QTest::newRow("another user's") << 0755 << 65534 << false << 0755 << -1 << "it belongs to user 65534";
        // The %1 is filled with the work folder's path once it is known, just before the task
        // starts.
        QTest::newRow("in a folder its group may write") << 0755 << -1 << false << 0775 << -1
                                                         << "the folder \"%1\" may be changed by its group";
        QTest::newRow("in another user's folder") << 0755 << -1 << false << 0755 << 65534
                                                  << "the folder \"%1\" belongs to user 65534";
    }
    void runsOnlyFilesNoOtherUserCanChange()
    {
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(bool, viaLink);
        QFETCH(int, folderMode);
        QFETCH(int, folderOwner);
        QFETCH(QString, refusal);
        if ((owner >= 0 || folderOwner >= 0) && geteuid() != 0)
            QSKIP("only root can give a file or a folder to another user");
        const QString work = TestSupport::dataRoot() + "/work";
        // Clears earlier runs, so a marker can only come from this run.
        QDir(work).removeRecursively();
        const QString marker = work + "/marker";
        const QString script = work + "/run.sh";
        // The marker path is quoted for the shell, and the script writes "ran" into it.
        QVERIFY(writeScript(script, "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n", mode_t(mode)));
        if (owner >= 0)
            QCOMPARE(::chown(QFile::encodeName(script).constData(), uid_t(owner), gid_t(-1)), 0);
        QString file = script;
        if (viaLink) {
            file = work + "/link.sh";
            QVERIFY(QFile::link(script, file));
        }
        const QByteArray folder = QFile::encodeName(work);
        // The folder's rights are set after the script and link exist inside it.
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
        if (folderOwner >= 0)
            QCOMPARE(::chown(folder.constData(), uid_t(folderOwner), gid_t(-1)), 0);
        refusal = refusal.arg(work);

        MessageCatcher messages;
        QPointer<ShutDownTask> task = new ShutDownTask(file);
        task->start();
        // Polls the event loop for up to 5000 ms until the QPointer clears, that is, until the
        // finished task has been destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        if (refusal.isEmpty()) {
            QCOMPARE(readWhole(marker), QByteArray("ran\n"));
        } else {
            QVERIFY(!QFile::exists(marker));
            const QString line = "Command file \"" + file + "\" not run: " + refusal;
            // On failure, every caught message is printed so the actual refusal text can be
            // compared.
            QVERIFY2(messages.contains(QtWarningMsg, line), qPrintable(messages.texts().join('\n')));
        }
    }

    // A user who owns the folder of a root-owned command file swaps in a
    // script of its own, again and again, while the service runs the file:
    // none of its scripts may ever run as root.
    void aSwapInTheFolderNeverRunsAForeignFile()
    {
        if (geteuid() != 0)
            QSKIP("needs root: the service runs the file as root while another user swaps it");
        const uid_t nobody = 65534;
        const QString work = TestSupport::dataRoot() + "/race";
        const QString shared = work + "/shared";
        QDir(work).removeRecursively();
        const QString foreignRan = work + "/foreign-ran";
        // run.sh is a no-op; it stays root-owned because root creates it.
        QVERIFY(writeScript(shared + "/run.sh", "#!/bin/sh\n:\n", 0755));
        QVERIFY(writeScript(shared + "/evil.sh", "#!/bin/sh\necho >> '" + foreignRan.toUtf8() + "'\n", 0755));
        // evil.sh belongs to nobody and appends a line to foreignRan each time it runs, so any run
        // leaves that file behind.
        QCOMPARE(::chown(QFile::encodeName(shared + "/evil.sh").constData(), nobody, nobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(work).constData(), 0755), 0);
        // Only the shared folder goes to nobody, which lets the swapper rename files inside it;
        // the work folder above stays root's.
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), nobody, nobody), 0);

        // The root-owned file is in place most of the time, the foreign one
        // now and then: run.sh -> saved, evil.sh -> run.sh and back.
        QProcess swapper;
        swapper.setWorkingDirectory(shared);
        // setpriv drops to uid and gid 65534 with no extra groups before running the loop, so all
        // the renames happen as that user. Each pass puts evil.sh at run.sh for a moment and then
        // restores both names.
        swapper.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", TOLVANE_PYTHON, "-c",
                                  "import os, sys\n"
                                  "print('swapping', flush=True)\n"
                                  "while True:\n"
                                  "    os.rename('run.sh', 'saved'); os.rename('evil.sh', 'run.sh')\n"
                                  "    os.rename('run.sh', 'evil.sh'); os.rename('saved', 'run.sh')\n"});
        // Waits up to 10 s per read until a whole line has arrived, so the loop is known to be
        // running before any task starts.
        while (!swapper.canReadLine() && swapper.waitForReadyRead(10000)) {
        }
        QCOMPARE(swapper.readLine(), QByteArray("swapping\n"));

        // Refusals during the race are expected; a no-op handler keeps up to 1000 of them out of
        // the output.
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // Stops early if the swapper has died, since the runs would then no longer race.
        for (int run = 0; run < 1000 && swapper.state() == QProcess::Running; ++run) {
            QPointer<ShutDownTask> task = new ShutDownTask(shared + "/run.sh");
            task->start();
            // Blocks until this task is done, so exactly one run is in flight at any moment.
            task->wait();
            // No event loop runs here, so deferred deletions are delivered by hand to destroy each
            // finished task before the next one starts.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        qInstallMessageHandler(previous);
        // A swapper that stopped early would mean the runs never raced.
        QCOMPARE(swapper.state(), QProcess::Running);
        swapper.kill();
        swapper.waitForFinished();
        // A single line in foreignRan means one of nobody's scripts ran as root.
        QVERIFY2(!QFile::exists(foreignRan), "another user's script ran as root");
    }

    void refusesAMissingFile()
    {
        MessageCatcher messages;
        QPointer<ShutDownTask> task = new ShutDownTask("/nonexistent/run.sh");
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        // The reason text comes from the failed lookup of the path.
        QVERIFY(messages.contains(QtWarningMsg, "Command file \"/nonexistent/run.sh\" not run: No such file"));
    }
};

TOLVANE_TEST_MAIN(TestShutDownTaskService)
#include "tst_shutdowntask_service.moc"
