#include "common/testsupport.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <unistd.h>

class TestSingleApplication : public QObject
{
    Q_OBJECT
private:
    // Starts the probe; through `through` (a command that runs the probe
    // with the arguments after it) when given.
    QProcess *startFirst(const QStringList &through = {})
    {
        auto *first = new QProcess(this);
        first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (through.isEmpty())
            first->start(QStringLiteral(PROBE), QStringList());
        else
            first->start(through.first(), through.mid(1) + QStringList{QStringLiteral(PROBE)});
        if (!first->waitForStarted(5000))
            return nullptr;
        while (!first->canReadLine())
            if (!first->waitForReadyRead(5000))
                return nullptr;
        if (first->readLine() != "first\n")
            return nullptr;
        return first;
    }
    static void stop(QProcess *process)
    {
        ::kill(process->processId(), SIGCONT);
        process->kill();
        process->waitForFinished(5000);
    }

private slots:
    void secondStartDeliversAndExitsZero()
    {
        QProcess *first = startFirst();
        QVERIFY(first);
        QCOMPARE(QProcess::execute(QStringLiteral(PROBE), {QString()}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->canReadLine(), 5000);
        QCOMPARE(first->readLine(), QByteArray("message:\n"));
        QCOMPARE(QProcess::execute(QStringLiteral(PROBE), {QStringLiteral("again")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->canReadLine(), 5000);
        QCOMPARE(first->readLine(), QByteArray("message:again\n"));
        stop(first);

        // The guard is released with its owner: the next start is a first instance.
        QProcess *next = startFirst();
        QVERIFY(next);
        stop(next);
    }

    // Another account has taken every name in /tmp that the guard could use
    // (a folder of its own, or a link to one, where the guard's folder would
    // be, and lock files naming a live process of its own in the places of
    // earlier versions): the program still starts, and a later start still
    // finds it. Run in a mount namespace of its own with a fresh /tmp and
    // home, without XDG_RUNTIME_DIR, so that nothing outside sees the planted
    // names.
    void plantedGuardOfAnotherAccount_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("another account's folder") << false;
        QTest::newRow("link to another account's folder") << true;
    }
    void plantedGuardOfAnotherAccount()
    {
        QFETCH(bool, link);
        if (::geteuid() != 0)
            QSKIP("needs root: another account plants the names, in a mount namespace of the test's own");
        const QString id = QStringLiteral("0-")
                           + QCryptographicHash::hash(QFileInfo(QStringLiteral(PROBE)).canonicalFilePath().toUtf8(),
                                                      QCryptographicHash::Sha1).toHex().left(16);
        const QString folder = link ? QStringLiteral("mkdir -m 0755 /tmp/theirs; ln -s /tmp/theirs /tmp/tolvane-0; ")
                                    : QStringLiteral("mkdir -m 0755 /tmp/tolvane-0; ");
        const QString plant =
            QStringLiteral("mkdir -m 0755 /tmp/runtime-root; ") + folder
            + QStringLiteral("for f in /tmp/tolvane-%1.lock /tmp/tolvane-0/tolvane-%1.lock "
                             "/tmp/runtime-root/tolvane-%1.lock; do printf '%s\\nsleep\\n%s\\n' $$ $(hostname) > $f; done; "
                             "touch /tmp/tolvane-0/tolvane-%1.sock; echo planted; exec sleep 600")
                  .arg(id);
        QProcess planter;
        planter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The probe's folder is carried over the fresh /tmp and home, where a
        // build folder below them would otherwise vanish.
        planter.start(QStringLiteral("unshare"),
                      {"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                       "mount -t tmpfs tmpfs /mnt && mkdir /mnt/probe && mount --bind \"$1\" /mnt/probe "
                       "&& mount -t tmpfs -o mode=1777 tmpfs /tmp && mount -t tmpfs -o mode=0700 tmpfs /root "
                       "&& mkdir -p \"$1\" && mount --bind /mnt/probe \"$1\" "
                       "&& exec setpriv --reuid=nobody --regid=nogroup --init-groups -- /bin/sh -c \"$0\"",
                       plant, QFileInfo(QStringLiteral(PROBE)).canonicalPath()});
        if (!planter.waitForReadyRead(5000) || planter.readLine() != "planted\n") {
            planter.kill();
            planter.waitForFinished(5000);
            QSKIP("no mount namespace with a fresh /tmp here");
        }
        // The planter is the process its lock files name, once it is sleep.
        const QString comm = QStringLiteral("/proc/%1/comm").arg(planter.processId());
        QTRY_VERIFY([&] {
            QFile file(comm);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "sleep\n";
        }());
        const QStringList inside = {QStringLiteral("nsenter"), QStringLiteral("--target"),
                                    QString::number(planter.processId()), QStringLiteral("--mount"), "--",
                                    QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("XDG_RUNTIME_DIR")};

        QProcess *first = startFirst(inside);
        QVERIFY2(first, "the program did not start");
        QCOMPARE(QProcess::execute(inside.first(), inside.mid(1) + QStringList{QStringLiteral(PROBE), "again"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first->canReadLine(), 5000);
        QCOMPARE(first->readLine(), QByteArray("message:again\n"));
        stop(first);
        planter.kill();
        planter.waitForFinished(5000);
    }

    void peerThatNeverAnswersGivesOne()
    {
        QProcess *first = startFirst();
        QVERIFY(first);
        ::kill(first->processId(), SIGSTOP);
        QCOMPARE(QProcess::execute(QStringLiteral(PROBE), {QString()}), 1);
        stop(first);
    }
};

TOLVANE_TEST_MAIN(TestSingleApplication)
#include "tst_singleapplication.moc"
