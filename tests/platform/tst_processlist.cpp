#include "common/testsupport.h"
#include "platform/processlist.h"

#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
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
} // namespace

class TestProcessList : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    const QString m_stem = uniqueStem();

    QString programNamed(const QString &name)
    {
        const QString path = m_dir.path() + '/' + name;
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral("/bin/sleep"), path);
        return path;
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
        QCOMPARE(list.isRunning(asked), ProcessList::Answer::NotRunning);
        QProcess process;
        process.start(programNamed(runs), {QStringLiteral("30")});
        QVERIFY(process.waitForStarted());
        QCOMPARE(list.isRunning(asked), running ? ProcessList::Answer::Running : ProcessList::Answer::NotRunning);
        process.kill();
        process.waitForFinished();
        QCOMPARE(list.isRunning(asked), ProcessList::Answer::NotRunning);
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
        QCOMPARE(ProcProcessList().isRunning(m_stem), ProcessList::Answer::NotRunning);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
    }

    // A process seen a few times under one name that then takes the name
    // asked for by exec is found within RecheckEvery looks; its end is seen
    // at the next look, also while it is an unreaped zombie.
    void nameTakenByExecAndEnd()
    {
        ProcProcessList list;
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("read line; exec \"$0\" 30"), programNamed(m_stem)});
        QVERIFY(shell.waitForStarted());
        for (quint64 look = 0; look < ProcProcessList::YoungLooks + 2; ++look)
            QCOMPARE(list.isRunning(m_stem), ProcessList::Answer::NotRunning);

        shell.write("go\n");
        const QString commPath = QStringLiteral("/proc/%1/comm").arg(shell.processId());
        const auto comm = [&commPath] {
            QFile file(commPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(comm(), m_stem.toLatin1() + '\n', 5000);
        quint64 looks = 1;
        while (list.isRunning(m_stem) != ProcessList::Answer::Running
               && looks <= ProcProcessList::RecheckEvery)
            ++looks;
        QVERIFY2(looks <= ProcProcessList::RecheckEvery, "not found by exec");
        QCOMPARE(list.isRunning(m_stem.toUpper()), ProcessList::Answer::Running);

        ::kill(pid_t(shell.processId()), SIGKILL);
        siginfo_t info = {};
        QCOMPARE(::waitid(P_PID, id_t(shell.processId()), &info, WEXITED | WNOWAIT), 0);
        QCOMPARE(list.isRunning(m_stem), ProcessList::Answer::NotRunning);
        shell.waitForFinished();
    }

    void unreadableTableIsUnknown()
    {
        QCOMPARE(ProcProcessList(m_dir.path() + "/missing").isRunning(m_stem),
                 ProcessList::Answer::Unknown);
    }
};

TOLVANE_TEST_MAIN(TestProcessList)
#include "tst_processlist.moc"
