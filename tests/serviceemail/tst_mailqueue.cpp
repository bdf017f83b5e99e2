#include "common/mailservice.h"
#include "common/messagecatcher.h"
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "serviceemail/serviceemail.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>


// The mails that wait for a server: a greylisting server, a burst of alarms at
// a server that takes its time to greet, a long outage, and the bound on what
// is held. Each waits on a real server for a while; they run apart from the
// quicker mail tests.

namespace {

const QString kSignature = QStringLiteral("\r\n\t\t\t\tFrom Wendra");

ServiceEMail *service()
{
    return ServiceEMail::instance();
}

QStringList alarmTexts(int first, int last)
{
    QStringList texts;
    for (int alarm = first; alarm <= last; ++alarm)
        texts << QStringLiteral("Alarm %1").arg(alarm) + kSignature;
    return texts;
}

// Whether a connection of this process to the local port is established
// (as /proc/net/tcp lists them: local and remote address, then the state).
bool connectedTo(quint16 port)
{
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray remote = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields.at(2).endsWith(remote) && fields.at(3) == "01")  // ESTABLISHED
            return true;
    }
    return false;
}

} // namespace

class TestMailQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::prepareMailService({QStringLiteral("first@example.org"), QStringLiteral("second@example.org")});
    }

    // A greylisting server answers 451 at RCPT for 30 s: the mails wait and
    // arrive afterwards, in order; none fails.
    void greylistedMailsArriveLater()
    {
        SmtpTestServer smtp;
        smtp.start({"--defer-rcpt", ".", "--defer-for", "30"});
        QVERIFY(smtp.waitReady());
        TestSupport::useMailServer(smtp.port());
        // Every 4 s here, so that the test ends soon after the 30 s.
        service()->setRetryDelays({4000}, 3600 * 1000);
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        QElapsedTimer clock;
        clock.start();
        service()->sendAlarmEMail(QStringLiteral("Alarm 1"));
        service()->sendAlarmEMail(QStringLiteral("Alarm 2"));
        QTRY_VERIFY_WITH_TIMEOUT(smtp.events("deferred").size() >= 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        QVERIFY(clock.elapsed() >= 29000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(smtp.bodies(), alarmTexts(1, 2));
        QCOMPARE(smtp.mails().first().value("rcpt_tos").toArray().size(), 2);
    }

    // A burst of alarms at a working server that takes 0.3 s to greet each
    // session, as a server a network away does: every mail arrives, in order,
    // over a few sessions, and none is dropped.
    void burstReachesAHealthyServerWhole()
    {
        SmtpTestServer smtp;
        smtp.start({"--greet-delay", "0.3"});
        QVERIFY(smtp.waitReady());
        TestSupport::useMailServer(smtp.port());
        MessageCatcher log;
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        const int count = 320;
        for (int alarm = 1; alarm <= count; ++alarm)
            service()->sendAlarmEMail(QStringLiteral("Alarm %1").arg(alarm));
        QVERIFY(TestSupport::runUntil([&]() { return failed.count() + finished.count() == count; }, 60000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(smtp.bodies(), alarmTexts(1, count));
        QVERIFY2(smtp.connections() <= 4, qPrintable(QString::number(smtp.connections())));
        QVERIFY(log.texts().filter(QStringLiteral("dropped")).isEmpty());
    }

    // The server hangs, then is gone for 8 minutes (here 4 s, with every wait
    // shortened alike): every mail that waited arrives once it is back, in
    // order, dated when its alarm was raised.
    void mailsSurviveALongOutage()
    {
        const int scale = 120;
        service()->setRetryDelays({10000 / scale, 60000 / scale, 300000 / scale, 600000 / scale},
                                  2LL * 3600 * 1000 / scale);
        SmtpTestServer smtp;
        smtp.start();
        QVERIFY(smtp.waitReady());
        const quint16 port = smtp.port();
        TestSupport::useMailServer(port);
        MessageCatcher log;
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Alarm 0"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        smtp.suspend();
        QHash<QString, QDateTime> raised;
        QElapsedTimer outage;
        outage.start();
        for (int alarm = 1; alarm <= 10; ++alarm) {
            const QString text = QStringLiteral("Alarm %1").arg(alarm);
            raised.insert(text + kSignature, QDateTime::currentDateTime());
            service()->sendAlarmEMail(text);
            // The first of them waits on the hung server.
            if (alarm == 1)
                QTRY_VERIFY_WITH_TIMEOUT(connectedTo(port), 20000);
            if (alarm == 5) {
                smtp.kill();
                QTest::qWait(1500);
            }
        }
        QTest::qWait(int(qMax<qint64>(0, 480000 / scale - outage.elapsed())));
        smtp.start({"--port", QString::number(port)});
        QVERIFY(smtp.waitReady());

        QTRY_COMPARE_WITH_TIMEOUT(failed.count() + finished.count(), 11, 30000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(smtp.bodies(), alarmTexts(1, 10));
        for (const QJsonObject &mail : smtp.mails()) {
            const QDateTime date = QDateTime::fromString(SmtpTestServer::header(mail, "Date"), Qt::RFC2822Date);
            const QDateTime alarm = raised.value(QString::fromUtf8(SmtpTestServer::body(mail)));
            QVERIFY2(qAbs(date.secsTo(alarm)) <= 2, qPrintable(SmtpTestServer::header(mail, "Date")));
            QVERIFY(alarm.secsTo(QDateTime::currentDateTime()) >= 3);  // it did wait
        }
        // The waits grew: a handful of attempts, not one for each alarm.
        const int attempts = log.texts().filter(QStringLiteral("cannot take mail now")).size();
        QVERIFY2(attempts >= 2 && attempts <= 6, qPrintable(QString::number(attempts)));
    }

    // Of the mails that the server cannot take, 200 are held; each one more
    // drops the oldest alarm mail, and the wait for the next attempt holds.
    // The first new alarm is tried at once and takes the oldest waiting mail
    // with it (a second attempt), which is therefore not the one dropped.
    // When the server is back, the 200 go, in order.
    void boundDropsTheOldestAndTheWaitHolds()
    {
        QTcpServer dropping;  // closes every connection before the greeting
        int attempts = 0;
        QVERIFY(dropping.listen(QHostAddress::LocalHost));
        connect(&dropping, &QTcpServer::newConnection, this, [&]() {
            while (QTcpSocket *socket = dropping.nextPendingConnection()) {
                ++attempts;
                socket->abort();
                socket->deleteLater();
            }
        });
        service()->setRetryDelays({60000}, 3600 * 1000);
        TestSupport::useMailServer(dropping.serverPort());
        QTimer *retry = service()->findChild<QTimer *>(QStringLiteral("mailRetryTimer"));
        QVERIFY(retry);
        MessageCatcher log;
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Alarm 0"));
        QTRY_VERIFY_WITH_TIMEOUT(retry->isActive(), 20000);
        for (int alarm = 1; alarm <= 250; ++alarm)
            service()->sendAlarmEMail(QStringLiteral("Alarm %1").arg(alarm));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 51, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(attempts, 2, 20000);
        QTest::qWait(300);
        QCOMPARE(failed.count() + finished.count(), 51);
        QCOMPARE(attempts, 2);
        QVERIFY(retry->isActive());
        QCOMPARE(log.texts().filter(QRegularExpression(QStringLiteral(
                     "^200 mails are waiting for the server; the oldest, \"UPS Alarm\" \\(Alarm 1\\) of .* is dropped$"))).size(),
                 1);

        SmtpTestServer smtp;
        smtp.start();
        QVERIFY(smtp.waitReady());
        TestSupport::useMailServer(smtp.port());
        QVERIFY(TestSupport::runUntil([&]() { return finished.count() == 200; }, 30000));
        QCOMPARE(failed.count(), 51);
        QCOMPARE(smtp.bodies(), alarmTexts(0, 0) + alarmTexts(52, 250));
    }
};

TOLVANE_TEST_MAIN(TestMailQueue)
#include "tst_mailqueue.moc"
