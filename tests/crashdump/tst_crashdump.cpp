/*
 * Tests the crash handler from outside by running the crasher program in a fork with a chosen
 * working directory and TZ, then checking the directory it leaves behind. runCrasher is the single
 * path into the child: it reports whether the child died by a signal and which one, and every test
 * first asserts that death. The tests then check several things: the dump's name (the crash's
 * local time as yyyyMMddhhmmss.dmp) and its text; that no dump appears where none may be written;
 * that names already taken by links or files are left untouched; and that, as root, no dump is
 * written in a folder another account can change.
 */
#include "common/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestCrashDump : public QObject
{
    Q_OBJECT
private slots:
    void crashLeavesOneDump_data();
    void crashLeavesOneDump();
    void unwritableDirectoryStillDies();
    void takenNamesAreNeverFollowedNorOverwritten_data();
    void takenNamesAreNeverFollowedNorOverwritten();
    void rootMakesNoDumpInAFolderOthersCanChange_data();
    void rootMakesNoDumpInAFolderOthersCanChange();
};

namespace {

// Defaults stand when fork or waitpid fails: signaled stays false, so every test's first check
// fails instead of reading garbage.
struct ChildEnd {
    bool signaled = false;
    int signal = 0;
    int exitCode = -1;
};

// Runs the crasher in dir with the given TZ, without core files, and waits.
ChildEnd runCrasher(const QByteArray &dir, const QByteArray &kind, const QByteArray &tz)
{
    ChildEnd end;
    const pid_t pid = fork();
    if (pid < 0)
        return end;
    if (pid == 0) {
        // A zero core limit keeps the kernel from writing a core file into the directory, which
        // would break the one-file counts below.
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("TZ", tz.constData(), 1);
        // The dump is written to the working directory, so the chdir decides where the tests look;
        // 125 and 126 tell a failed chdir from a failed exec in the exit-code message of a failing
        // test.
        if (chdir(dir.constData()) != 0)
            _exit(125);
        // execl is variadic, so the terminating null must be cast to a pointer type.
        execl(CRASHER_PATH, CRASHER_PATH, kind.constData(), static_cast<char *>(nullptr));
        _exit(126);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return end;
    end.signaled = WIFSIGNALED(status);
    end.signal = end.signaled ? WTERMSIG(status) : 0;
    // A child killed by a signal has no exit status, so exitCode stays -1 in that case.
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

} // namespace

void TestCrashDump::crashLeavesOneDump_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("tz");
    // POSIX TZ offsets count west as positive: "XYZ-5:30" is 5 h 30 min east, 5.5 × 3600 = 19800;
    // "ABC+7" is 7 h west, -25200.
    QTest::addColumn<int>("utcOffset");  // seconds east of UTC that tz stands for

    QTest::newRow("null pointer") << QByteArray("segv") << int(SIGSEGV) << QByteArray("XYZ-5:30") << 19800;
    QTest::newRow("stack overflow") << QByteArray("stack") << int(SIGSEGV) << QByteArray("UTC0") << 0;
    QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT) << QByteArray("ABC+7") << -25200;
    QTest::newRow("division by zero") << QByteArray("fpe") << int(SIGFPE) << QByteArray("UTC0") << 0;
    QTest::newRow("illegal instruction") << QByteArray("ill") << int(SIGILL) << QByteArray("UTC0") << 0;
    QTest::newRow("bus error") << QByteArray("bus") << int(SIGBUS) << QByteArray("UTC0") << 0;
    QTest::newRow("other thread") << QByteArray("thread") << int(SIGSEGV) << QByteArray("UTC0") << 0;
}

void TestCrashDump::crashLeavesOneDump()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, signal);
    QFETCH(QByteArray, tz);
    QFETCH(int, utcOffset);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Shifting the UTC bounds by utcOffset puts them in the child's wall-clock time, the time its
    // dump name shows.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(utcOffset);
    const ChildEnd end = runCrasher(QFile::encodeName(dir.path()), kind, tz);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(utcOffset);

    QVERIFY2(end.signaled, qPrintable(QStringLiteral("exit code %1").arg(end.exitCode)));
    QCOMPARE(end.signal, signal);

    // Hidden is included so a dot-file made by the child would also break the count of one.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 1);
    const QString name = files.first();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.dmp$")).match(name).hasMatch(), qPrintable(name));

    // The name is the crash's local time in the child's zone.
    QDateTime stamp = QDateTime::fromString(name.left(14), QStringLiteral("yyyyMMddhhmmss"));
    // The digits are read as UTC on purpose, so they compare directly with the shifted bounds,
    // whatever the test process's own zone is.
    stamp.setTimeSpec(Qt::UTC);
    QVERIFY2(stamp.isValid(), qPrintable(name));
    // The name has whole seconds only, so the lower bound drops milliseconds: before at
    // 12:00:00.700 gives 12:00:00, and a dump stamped 12:00:00 still passes.
    const QDateTime earliest = QDateTime(before.date(), before.time().addMSecs(-before.time().msec()), Qt::UTC);
    QVERIFY2(stamp >= earliest && stamp <= after,
             qPrintable(QStringLiteral("%1 not in %2 .. %3").arg(name, earliest.toString(Qt::ISODate),
                                                                 after.toString(Qt::ISODate))));

    QFile dump(dir.filePath(name));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    QVERIFY2(text.startsWith("Signal " + QByteArray::number(signal) + " ("), text.constData());
    const int trace = text.indexOf("Backtrace:\n");
    QVERIFY2(trace > 0, text.constData());
    // At least the handler's and the crasher's frames follow.
    QVERIFY2(text.mid(trace).count('\n') >= 3, text.constData());
    QVERIFY2(text.contains("crasher"), text.constData());
}

// A working directory where no file can be made (not even by root): no dump,
// but the process still ends with its signal.
void TestCrashDump::unwritableDirectoryStillDies()
{
    // /proc lets no one create files, root included, so only the signal can be checked.
    const ChildEnd end = runCrasher("/proc", "segv", "UTC0");
    QVERIFY(end.signaled);
    QCOMPARE(end.signal, int(SIGSEGV));
}

void TestCrashDump::takenNamesAreNeverFollowedNorOverwritten_data()
{
    QTest::addColumn<bool>("links");
    QTest::newRow("links to another file") << true;
    QTest::newRow("files") << false;
}

// Every name the dump could take in the next seconds is taken already, by a
// link to someone's file or by a file: none is followed or written, and the
// dump goes to a new file of its own beside them.
void TestCrashDump::takenNamesAreNeverFollowedNorOverwritten()
{
    QFETCH(bool, links);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(dir.isValid() && elsewhere.isValid());
    const QString victim = elsewhere.filePath(QStringLiteral("precious.txt"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious\n");
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList planted;
    // Seconds -2 to 30 give 33 names, covering a little clock drift before the run and the time
    // the crash takes after it; the child's zone is UTC0, so the UTC names match its local time.
    for (int second = -2; second <= 30; ++second) {
        const QString name = now.addSecs(second).toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".dmp");
        const QString path = dir.filePath(name);
        if (links) {
            QVERIFY(QFile::link(victim, path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("planted\n");
        }
        planted << name;
    }

    const ChildEnd end = runCrasher(QFile::encodeName(dir.path()), "segv", "UTC0");
    QVERIFY(end.signaled);

    QFile original(victim);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("precious\n"));
    for (const QString &name : qAsConst(planted)) {
        const QFileInfo info(dir.filePath(name));
        // A planted link must still be a link: replacing it with a new file would also count as
        // overwriting.
        QCOMPARE(info.isSymLink(), links);
        if (!links) {
            QFile file(info.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("planted\n"));
        }
    }
    // System and Hidden make sure any kind of entry the child made is listed; removing the planted
    // names leaves only what the crash created.
    QStringList made = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : qAsConst(planted))
        made.removeOne(name);
    QCOMPARE(made.size(), 1);
    // With the bare timestamp name taken, the dump is expected under the same digits with a "-1"
    // suffix.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}-1\\.dmp$")).match(made.first()).hasMatch(),
             qPrintable(made.first()));
    QFile dump(dir.filePath(made.first()));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.readAll().startsWith("Signal " + QByteArray::number(SIGSEGV) + " ("));
}

void TestCrashDump::rootMakesNoDumpInAFolderOthersCanChange_data()
{
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("mode");
    // The rows are a folder owned by another account that only its owner may write, and a folder
    // owned by root that everyone may write.
    QTest::newRow("another account's") << 65534 << 0755;
    QTest::newRow("written by all") << 0 << 0777;
}

// Run as root in a working folder that another account can change, the
// program makes no file there, and still ends with its signal.
void TestCrashDump::rootMakesNoDumpInAFolderOthersCanChange()
{
    // Only root can chown the folder to another account and run the child as root.
    if (geteuid() != 0)
        QSKIP("needs root: a crash of root's in a folder of another account");
    QFETCH(int, owner);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.path());
    QCOMPARE(chown(path.constData(), uid_t(owner), gid_t(owner)), 0);
    QCOMPARE(chmod(path.constData(), mode_t(mode)), 0);

    const ChildEnd end = runCrasher(path, "segv", "UTC0");
    QVERIFY(end.signaled);
    QCOMPARE(end.signal, int(SIGSEGV));
    // NoDotAndDotDot makes an empty list mean nothing at all was created, not even a hidden or
    // special entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

TOLVANE_TEST_MAIN(TestCrashDump)
#include "tst_crashdump.moc"
