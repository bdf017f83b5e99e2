#include "common/testsupport.h"
#include "platform/processlist.h"

#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process table is the real /proc: the test starts processes with
// chosen names from copies of a small program. The names are made unique per
// run ("wendra" itself may run beside the tests), from a stem of 7 letters.
namespace {
QString uniqueStem()
{
    QString stem;
    for (int i = 0; i < 7; ++i)
        stem += QChar('a' + QRandomGenerator::global()->bounded(26));
    return stem;
}

using Answer = ProcessList::Answer;

// Starts `path` (argv[0] `name`) with the argument "30", as `account` when it
// is not the own one; the process id, or -1.
pid_t startAs(const QString &path, const QString &name, uid_t account, gid_t group)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray argv0 = QFile::encodeName(name);
    const pid_t child = ::fork();
    if (child == 0) {
        if (account != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(account) != 0))
            ::_exit(126);
        ::execl(file.constData(), argv0.constData(), "30", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return child;
}

void end(pid_t child)
{
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Waits until the process runs its program (its name is the program's).
bool execed(pid_t child, const QString &name)
{
    return QTest::qWaitFor([&] {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        return comm.open(QIODevice::ReadOnly) && comm.readAll() == name.toLatin1() + '\n';
    }, 5000);
}
} // namespace

class TestProcessList : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    const QString m_stem = uniqueStem();

    QString programNamed(const QString &name, const QString &folder = QString())
    {
        const QString path = (folder.isEmpty() ? m_dir.path() : folder) + '/' + name;
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral("/bin/sleep"), path);
        return path;
    }

    // The program named `name` whose file is the copy of that name in the
    // test's folder, run by this account.
    ProcessList::Program program(const QString &name)
    {
        return {name, programNamed(name), {uint(::geteuid())}};
    }

private slots:
    void namesAndCase_data()
    {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("running");
        const QString stem = m_stem;
        const QString upper = stem.toUpper();
        QTest::newRow("same name") << stem << stem << true;
        QTest::newRow("asked in capitals") << stem << upper << true;
        QTest::newRow("runs in capitals") << upper << stem << true;
        QTest::newRow("longer name") << stem + "2" << stem << false;
        QTest::newRow("shorter name") << stem.left(6) << stem << false;
        QTest::newRow("with a suffix") << stem + ".exe" << stem << false;
    }
    void namesAndCase()
    {
        QFETCH(QString, runs);
        QFETCH(QString, asked);
        QFETCH(bool, running);
        ProcProcessList list;
        // The file asked for is the one that runs, under the name asked for.
        const ProcessList::Program asking{asked, programNamed(runs), {uint(::geteuid())}};
        QCOMPARE(list.isRunning(asking), Answer::NotRunning);
        QProcess process;
        process.start(programNamed(runs), {QStringLiteral("30")});
        QVERIFY(process.waitForStarted());
        QCOMPARE(list.isRunning(asking), running ? Answer::Running : Answer::NotRunning);
        process.kill();
        process.waitForFinished();
        QCOMPARE(list.isRunning(asking), Answer::NotRunning);
    }

    // A process bearing the name counts only when it runs the program's own
    // file (by any path) under one of the program's accounts; any other is
    // reported as one that only bears the name.
    void fileAndAccount_data()
    {
        QTest::addColumn<QString>("runs"); // how the process runs the program, see the rows
        QTest::addColumn<bool>("running");
        QTest::newRow("the program's file") << "own" << true;
        QTest::newRow("the same file by another path") << "link" << true;
        QTest::newRow("another file of the name") << "copy" << false;
        QTest::newRow("the program's file, another account") << "other account" << false;
        QTest::newRow("the program's file gone") << "gone" << false;
        // An update put a new file at the program's path while it ran.
        QTest::newRow("the program's file before an update") << "replaced" << true;
        QTest::newRow("another file of the name, removed") << "copy removed" << false;
    }
    void fileAndAccount()
    {
        QFETCH(QString, runs);
        QFETCH(bool, running);
        // A folder every account may enter, with the program's file.
        QTemporaryDir open;
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0755) == 0);
        QTemporaryDir other;
        const QString file = programNamed(m_stem, open.path());
        const ProcessList::Program asking{m_stem, file, {uint(::geteuid())}};

        QString path = file;
        uid_t account = ::geteuid();
        gid_t group = ::getegid();
        if (runs.startsWith(QLatin1String("copy"))) {
            path = programNamed(m_stem, other.path());
        } else if (runs == QLatin1String("link")) {
            path = other.path() + '/' + m_stem;
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(path).constData()) == 0);
        } else if (runs == QLatin1String("other account")) {
            const passwd *nobody = ::getpwnam("nobody");
            if (::geteuid() != 0 || !nobody)
                QSKIP("another account needs root and the account nobody");
            account = nobody->pw_uid;
            group = nobody->pw_gid;
        }
        const pid_t child = startAs(path, m_stem, account, group);
        QVERIFY(child > 0);
        QVERIFY(execed(child, m_stem));
        if (runs == QLatin1String("gone") || runs == QLatin1String("replaced"))
            QVERIFY(QFile::remove(file));
        if (runs == QLatin1String("replaced"))
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), file));
        if (runs == QLatin1String("copy removed"))
            QVERIFY(QFile::remove(path));

        ProcProcessList list;
        QVector<int> impostors;
        QCOMPARE(list.isRunning(asking, &impostors), running ? Answer::Running : Answer::NotRunning);
        QCOMPARE(impostors, running ? QVector<int>() : QVector<int>{int(child)});
        end(child);
        impostors.clear();
        QCOMPARE(list.isRunning(asking, &impostors), Answer::NotRunning);
        QVERIFY(impostors.isEmpty());
    }

    void zombiesDoNotCount()
    {
        const QByteArray path = QFile::encodeName(programNamed(m_stem));
        const QByteArray name = m_stem.toLatin1();
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(path.constData(), name.constData(), "0", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        QVERIFY(child > 0);
        // Wait for it to exit without reaping it: it stays a zombie of that name.
        siginfo_t info = {};
        QCOMPARE(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        QVERIFY(stat.readAll().contains("(" + name + ") Z"));
        QCOMPARE(ProcProcessList().isRunning(program(m_stem)), Answer::NotRunning);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
    }

    // A process seen a few times under one name that then takes the name
    // asked for by exec is found within RecheckEvery looks; its end is seen
    // at the next look, also while it is an unreaped zombie.
    void nameTakenByExecAndEnd()
    {
        ProcProcessList list;
        const ProcessList::Program asking = program(m_stem);
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("read line; exec \"$0\" 30"), programNamed(m_stem)});
        QVERIFY(shell.waitForStarted());
        for (quint64 look = 0; look < ProcProcessList::YoungLooks + 2; ++look)
            QCOMPARE(list.isRunning(asking), Answer::NotRunning);

        shell.write("go\n");
        const QString commPath = QStringLiteral("/proc/%1/comm").arg(shell.processId());
        const auto comm = [&commPath] {
            QFile file(commPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(comm(), m_stem.toLatin1() + '\n', 5000);
        quint64 looks = 1;
        while (list.isRunning(asking) != Answer::Running && looks <= ProcProcessList::RecheckEvery)
            ++looks;
        QVERIFY2(looks <= ProcProcessList::RecheckEvery, "not found by exec");
        QCOMPARE(list.isRunning({m_stem.toUpper(), asking.file, asking.accounts}), Answer::Running);

        ::kill(pid_t(shell.processId()), SIGKILL);
        siginfo_t info = {};
        QCOMPARE(::waitid(P_PID, id_t(shell.processId()), &info, WEXITED | WNOWAIT), 0);
        QCOMPARE(list.isRunning(asking), Answer::NotRunning);
        shell.waitForFinished();
    }

    void unreadableTableIsUnknown()
    {
        QCOMPARE(ProcProcessList(m_dir.path() + "/missing").isRunning(program(m_stem)), Answer::Unknown);
    }
};

TOLVANE_TEST_MAIN(TestProcessList)
#include "tst_processlist.moc"
