#include "common/testsupport.h"

#include <QProcess>
#include <csignal>

class TestSingleApplication : public QObject
{
    Q_OBJECT
private:
    QProcess *startFirst()
    {
        auto *first = new QProcess(this);
        first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first->start(QStringLiteral(PROBE), QStringList());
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
