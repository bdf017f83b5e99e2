/*
 * Checks that PosixCommandRunner starts a command file directly, without arguments and without a
 * shell reading its path. Each test writes a small shell script under a cleared work folder, runs
 * it and inspects what the script wrote. The other tests check that the child leads its own
 * session, gets stdin from /dev/null, inherits no stray descriptors and reports a signal as 128
 * plus its number. runChecked must refuse a descriptor whose path now names another file, and
 * paths that cannot run must return NotStarted with a warning.
 */
#include "common/scriptfile.h"
#include "common/testsupport.h"
#include "platform/posixcommandrunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

const mode_t Executable = 0755;
const mode_t NotExecutable = 0644;

// The script's path once written, else an empty path.
QString scriptAt(const QString &path, const QByteArray &text, mode_t mode)
{
    // An empty result tells the caller that writing the script failed.
    return writeScript(path, text, mode) ? path : QString();
}

} // namespace

// The command file runs as a program of its own: no shell reads its path.
class TestPosixCommandRunner : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts from an empty work folder, so markers left by earlier tests cannot pass a
    // check.
    void init()
    {
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
    }

    void runsTheFileItself_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("checked");
        // Every case runs twice: once by path through run(), and once through runChecked() with a
        // descriptor opened beforehand.
        for (const bool checked : {false, true}) {
            const char *how = checked ? ", opened and checked" : "";
            QTest::addRow("shebang, executable%s", how) << QByteArray("#!/bin/sh\n") << true << checked;
            QTest::addRow("shebang, not executable%s", how) << QByteArray("#!/bin/sh\n") << false << checked;
            QTest::addRow("no shebang, executable%s", how) << QByteArray() << true << checked;
            // Every row, with or without a shebang and executable or not, must still run and exit
            // with 7.
            QTest::addRow("no shebang, not executable%s", how) << QByteArray() << false << checked;
        }
    }
    void runsTheFileItself()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, executable);
        QFETCH(bool, checked);
        const QString marker = work() + "/marker";
        // The script writes "$# $1|$0". With no arguments and its own path as $0, that is "0 |"
        // followed by the path.
        const QString script = scriptAt(
            work() + '/' + oddName(),
            header + "echo \"$# $1|$0\" > '" + marker.toUtf8() + "'\nexit 7\n",
            executable ? Executable : NotExecutable);
        QVERIFY(!script.isEmpty());
        PosixCommandRunner runner;
        // Exit code 7 shows the script itself ran to its end.
        QCOMPARE(checked ? runOpened(runner, script) : runner.run(script), 7);
        // No arguments: the path was neither split nor passed on; the script
        // knows its own path, so it finds what lies beside it.
        QCOMPARE(QString::fromLocal8Bit(readWhole(marker)), "0 |" + script + "\n");
        // oddName holds "touch $(echo PWNED)", so a shell that expanded the path would create
        // PWNED in the current folder or the work folder.
        QVERIFY(!QFile::exists(QDir::currentPath() + "/PWNED"));
        QVERIFY(!QFile::exists(work() + "/PWNED"));
    }

    void runsInASessionOfItsOwn()
    {
        const QString out = work() + "/session";
        // Field 6 of /proc/<pid>/stat is the session id.
        const QString script = scriptAt(
            work() + "/session.sh",
            "#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho \"$1 $6\" > '" + out.toUtf8() + "'\n", Executable);
        PosixCommandRunner runner;
        QCOMPARE(runner.run(script), 0);
        // The script writes its pid (field 1) and its session id.
        const QList<QByteArray> ids = readWhole(out).trimmed().split(' ');
        QCOMPARE(ids.size(), 2);
        // A session id equal to the pid means the script leads a new session.
        QCOMPARE(ids.at(1), ids.at(0));
        QVERIFY(ids.at(1).toLongLong() != getsid(0));
    }

    void getsNullInputAndNoOtherDescriptors()
    {
        // A descriptor of ours that would leak into a child without care.
        const QString probe = work() + "/leak-probe";
        // Opened without O_CLOEXEC, so the child would inherit this descriptor unless the runner
        // closes it.
        const int leaked = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT, 0600);
        // Above 2, so it cannot be mistaken for stdin, stdout or stderr.
        QVERIFY(leaked > 2);
        const QString out = work() + "/descriptors";
        const QString script = scriptAt(
            work() + "/fds.sh",
            "#!/bin/sh\nfor f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink \"$f\")\"; done > '"
                + out.toUtf8() + "'\n",
            Executable);
        PosixCommandRunner runner;
        const int code = runner.run(script);
        ::close(leaked);
        QCOMPARE(code, 0);
        const QString seen = QString::fromLocal8Bit(readWhole(out));
        // The child's descriptor 0 must link to /dev/null.
        QVERIFY2(seen.contains(QRegularExpression("^0 /dev/null$", QRegularExpression::MultilineOption)),
                 qPrintable(seen));
        QVERIFY2(!seen.contains("leak-probe"), qPrintable(seen));
    }

    // A file whose path leads elsewhere by the time it would start, after it
    // was opened and checked, does not run: neither the checked file nor the
    // one in its place.
    void aFileSwappedAfterTheCheckDoesNotRun()
    {
        const QString marker = work() + "/marker";
        const QString script = scriptAt(work() + "/run.sh", "#!/bin/sh\necho opened > '" + marker.toUtf8() + "'\n",
                                        Executable);
        const QString other = scriptAt(work() + "/other.sh", "#!/bin/sh\necho swapped > '" + marker.toUtf8() + "'\n",
                                       Executable);
        // This descriptor keeps pointing at the original file after the rename below.
        const int fd = ::open(QFile::encodeName(script).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // Renaming other.sh over run.sh makes the path name a different file than the open
        // descriptor does.
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(script).constData()), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be started: it is no longer the file that "
                                                              "was checked$"));
        PosixCommandRunner runner;
        const int code = runner.runChecked(fd, script);
        ::close(fd);
        QCOMPARE(code, int(CommandRunner::NotStarted));
        // No marker means neither the opened script nor the one renamed into its place ran.
        QVERIFY(!QFile::exists(marker));
    }

    void reportsASignal()
    {
        // The script sends SIGTERM to itself, so the sleep is never reached.
        const QString script = scriptAt(work() + "/killed.sh", "#!/bin/sh\nkill -TERM $$\nsleep 5\n",
                                           Executable);
        PosixCommandRunner runner;
        // The exit code is 128 plus the signal number.
        QCOMPARE(runner.run(script), 128 + SIGTERM);
    }

    void refusesWhatCannotRun_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // The empty path is passed as it is, without the work folder in front.
        QTest::newRow("empty path") << QString() << "^No command file to run$";
        QTest::newRow("missing file") << "missing.sh" << "could not be started: it does not exist$";
        QTest::newRow("folder") << "." << "could not be started: it is a folder$";
    }
    void refusesWhatCannotRun()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
        PosixCommandRunner runner;
        QCOMPARE(runner.run(file.isEmpty() ? file : work() + '/' + file), int(CommandRunner::NotStarted));
    }

    void defaultInstanceIsPosix()
    {
        QVERIFY(dynamic_cast<PosixCommandRunner *>(CommandRunner::instance()));
    }

private:
    static QString work() { return TestSupport::dataRoot() + "/work"; }
    // Opens the file as runChecked expects and returns -2 if the open fails, so that failure
    // cannot match a script's exit code of 7.
    static int runOpened(CommandRunner &runner, const QString &file)
    {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        const int code = fd < 0 ? -2 : runner.runChecked(fd, file);
        if (fd >= 0)
            ::close(fd);
        return code;
    }
    // A path that a shell would split and expand.
    static QString oddName() { return "dir with space;touch $(echo PWNED)/it's \"odd\" & `x`.cmd"; }
};

TOLVANE_TEST_MAIN(TestPosixCommandRunner)
#include "tst_posixcommandrunner.moc"
