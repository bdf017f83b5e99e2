#include "common/mailservice.h"
#include "common/messagecatcher.h"
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "serviceemail/mailspool.h"
#include "serviceemail/serviceemail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

// When the mails that wait for the server are tried again, measured on a
// clock of the test's own over two hours; a new mail that does not wait for
// them; and the spool that keeps the waiting mails for a later run. Every
// case here starts from the settings' defaults for the waits.

namespace {

const QString kSignature = QStringLiteral("\r\n\t\t\t\tFrom Wendra");

ServiceEMail *service()
{
    return ServiceEMail::instance();
}

QTimer *retryTimer()
{
    return service()->findChild<QTimer *>(QStringLiteral("mailRetryTimer"));
}

// The wait for the next attempt is over now.
void retryNow()
{
    retryTimer()->stop();
    QVERIFY(QMetaObject::invokeMethod(retryTimer(), "timeout"));
}

QString spoolFolder()
{
    return TestSupport::dataRoot() + QStringLiteral("/data/mailspool");
}

// The mails in this program's spool file (none without a file).
QList<SpooledMail> spooled()
{
    QList<SpooledMail> mails;
    const QStringList names = QDir(spoolFolder()).entryList({QStringLiteral("*.spool")}, QDir::Files);
    if (names.size() != 1)
        return mails;
    QFile file(spoolFolder() + QLatin1Char('/') + names.first());
    QString problem;
    if (file.open(QIODevice::ReadOnly))
        MailSpool::decode(file.readAll(), &mails, &problem);
    return mails;
}

QStringList bodies(const QList<SpooledMail> &mails)
{
    QStringList texts;
    for (const SpooledMail &mail : mails)
        texts << mail.message.body;
    return texts;
}

} // namespace

class TestMailRetry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::prepareMailService({QStringLiteral("ops@example.test"), QStringLiteral("b.oss@my-company.com")});
        QVERIFY(retryTimer());
    }

    // With the server gone for good, a mail is tried again after 10 s, 1 min
    // and 5 min, then every 10 min, until an attempt fails when it is two
    // hours old: 16 attempts, the last 2 h 6 min 10 s after the alarm.
    void retryWaitsOverTwoHours()
    {
        QDateTime now = QDateTime::currentDateTime();
        const QDateTime raised = now;
        service()->setClock([&now]() { return now; });
        TestSupport::useMailServer(SmtpTestServer::unusedPort());
        MessageCatcher log;
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        QList<int> waits;
        int attempts = 1;
        for (;;) {
            QVERIFY(TestSupport::runUntil([&]() { return retryTimer()->isActive() || !failed.isEmpty(); }, 20000));
            if (!failed.isEmpty())
                break;
            QVERIFY(attempts < 30);
            waits << retryTimer()->interval() / 1000;
            now = now.addMSecs(retryTimer()->interval());
            ++attempts;
            retryNow();
        }
        service()->setClock(Clock());
        QList<int> expected = {10, 60, 300};
        while (expected.size() < 15)
            expected << 600;
        QCOMPARE(waits, expected);
        QCOMPARE(attempts, 16);
        QCOMPARE(raised.secsTo(now), 2 * 3600 + 6 * 60 + 10);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(log.texts().filter(QStringLiteral("cannot take mail now")).size(), 15);
        QCOMPARE(log.texts().filter(QRegularExpression(QStringLiteral(
                     "^the mail \"UPS Alarm\" \\(Mains failure\\) of .* is given up after 126 minutes: "))).size(),
                 1);
        QVERIFY(TestSupport::runUntil([]() { return spooled().isEmpty(); }, 5000));
    }

    // A mail that waits for the retry timer is in the spool file, with its
    // Message-ID and Date. A new alarm does not wait: it is tried at once;
    // while the server is still down the waits stay as they were, and once it
    // is back the new alarm goes at once and the waiting ones go with it, in
    // their order, over one session.
    void newMailIsTriedAtOnce()
    {
        const quint16 port = SmtpTestServer::unusedPort();
        TestSupport::useMailServer(port);
        MessageCatcher log;
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        QVERIFY(TestSupport::runUntil([]() { return retryTimer()->isActive(); }, 20000));
        QCOMPARE(bodies(spooled()), QStringList{"Mains failure" + kSignature});
        const SpooledMail first = spooled().first();
        QCOMPARE(first.message.recipients, QStringList({"ops@example.test", "b.oss@my-company.com"}));
        // Two more failed attempts: the next wait is 5 minutes.
        for (int attempt = 0; attempt < 2; ++attempt) {
            retryNow();
            QVERIFY(TestSupport::runUntil([]() { return retryTimer()->isActive(); }, 20000));
        }
        QCOMPARE(retryTimer()->interval(), 300000);

        // Still down: the new alarm is tried, fails, and waits with the other.
        service()->sendAlarmEMail(QStringLiteral("Battery low"));
        QVERIFY(TestSupport::runUntil([&log]() {
            return !log.texts().filter(QStringLiteral("still cannot take mail")).isEmpty();
        }, 20000));
        QVERIFY(retryTimer()->isActive());
        QVERIFY(retryTimer()->remainingTime() > 290000);
        QCOMPARE(log.texts().filter(QStringLiteral("cannot take mail now")).size(), 3);
        QVERIFY(TestSupport::runUntil([]() { return spooled().size() == 2; }, 5000));

        SmtpTestServer smtp;
        smtp.start({"--port", QString::number(port)});
        QVERIFY(smtp.waitReady());
        QElapsedTimer clock;
        clock.start();
        service()->sendAlarmEMail(QStringLiteral("Mains normal"));
        QVERIFY(TestSupport::runUntil([&]() { return finished.count() == 3; }, 20000));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(smtp.bodies(), QStringList({"Mains failure" + kSignature, "Battery low" + kSignature,
                                             "Mains normal" + kSignature}));
        QCOMPARE(smtp.connections(), 1);
        QVERIFY(!retryTimer()->isActive());
        const QJsonObject mail = smtp.mails().first();
        QCOMPARE(SmtpTestServer::header(mail, "Message-ID").toLatin1(), first.message.messageId);
        QCOMPARE(QDateTime::fromString(SmtpTestServer::header(mail, "Date"), Qt::RFC2822Date),
                 first.message.date.addMSecs(-(first.message.date.time().msec())));
        // What the server took leaves the spool soon after.
        QVERIFY(TestSupport::runUntil([]() { return spooled().isEmpty(); }, 5000));
        QCOMPARE(QDir(spoolFolder()).entryList({QStringLiteral("*.spool")}, QDir::Files), QStringList());
    }

    // At the end of the program the mail that waits is kept for later, with
    // a line; none starts any more.
    void waitingMailIsKeptAtTheEnd()
    {
        TestSupport::useMailServer(SmtpTestServer::unusedPort());
        service()->sendAlarmEMail(QStringLiteral("Communication lost"));
        QVERIFY(TestSupport::runUntil([]() { return retryTimer()->isActive(); }, 20000));
        MessageCatcher log;
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        const QStringList kept = log.texts().filter(QStringLiteral("kept for later"));
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().contains(QStringLiteral("the mail \"UPS Alarm\" (Communication lost) of ")), qPrintable(kept.first()));
        QCOMPARE(bodies(spooled()), QStringList{"Communication lost" + kSignature});
        QVERIFY(!retryTimer()->isActive());
    }
};

TOLVANE_TEST_MAIN(TestMailRetry)
#include "tst_mailretry.moc"
