/*
 * Tests the e-mail service, a singleton shared by every slot, against local SMTP test servers
 * started once: plain with refusal rules, STARTTLS, implicit TLS, STARTTLS with a login, one with
 * an untrusted certificate, and a bare TCP server that drops each connection. init puts the
 * service back to one known state, with mail on, the plain server, quick retries and three
 * recipients, since changes would otherwise carry from slot to slot. Each test sends through
 * sendAlarmEMail, sendTestEMail or sendEMailToUsers, waits for emailFailed or emailFinished and
 * then reads what the server recorded as JSON objects. Further slots check the address rule,
 * properties written through to Settings, the daily report timer and the stored password.
 */
#include "common/smtptestserver.h"
#include "common/dataroot.h"
#include "common/mailaddresscases.h"
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "models/listmodelemailuser.h"
#include "serviceemail/mailaddress.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Appended to each body; the tests compare bodies as the given text plus this.
const QString kSignature = QStringLiteral("\r\n\t\t\t\tFrom Wendra");
const QString kAccount = QStringLiteral("account@example.org");
// A non-ASCII letter and a colon check that the password reaches the store and the login
// unchanged; the colon is the same sign that joins account and password in the --auth option
// below.
const QString kPassword = QString::fromUtf8("s\xc3\xa9" "cret:42");
// Mails that the server cannot take are tried again quickly here, and given up soon.
const QVector<int> kQuickRetries = {50};
// Handed with kQuickRetries to setRetryDelays in init, so mails that keep failing end within a
// short test.
const qint64 kQuickGiveUpMs = 300;

QStringList addresses(const QJsonValue &value)
{
    // Turns a JSON array into strings; an item that is not text gives an empty string.
    QStringList result;
    for (const QJsonValue &item : value.toArray())
        result << item.toString();
    return result;
}

ServiceEMail *service()
{
    // The same object in every slot, so each setting made by a test stays until init or a later
    // test changes it.
    return ServiceEMail::instance();
}

void setRecipients(const QStringList &users)
{
    // The list is cleared before the users are added in order, and the tests compare recipients in
    // this order.
    ListModelEMailUser *model = service()->userModel();
    model->removeAll();
    for (const QString &user : users)
        model->addUser(user);
}

QTimer *dailyTimer()
{
    // Found by object name; initTestCase checks that it exists, so later slots use it unchecked.
    return service()->findChild<QTimer *>(QStringLiteral("dailyReportTimer"));
}

} // namespace

class TestServiceEMail : public QObject
{
    Q_OBJECT
private:
    // Points the service at a server of the fixture (or nowhere, for a null server).
    void useServer(SmtpTestServer *smtp, int encrypt, bool authEnable = false)
    {
        service()->setServerAddress(QStringLiteral("127.0.0.1"));
        // Without a server the port is one where nothing listens, so the connection is refused.
        service()->setServerPort(smtp ? smtp->port() : SmtpTestServer::unusedPort());
        service()->setEncrypt(encrypt);
        service()->setAuthEnable(authEnable);
    }

    // Waits until count mails have ended and nothing more follows.
    void waitForEnds(QSignalSpy &failed, QSignalSpy &finished, int count)
    {
        // Up to 20 seconds for at least count ends, failed and finished together.
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() + finished.count() >= count, 20000);
        // Nothing more may follow; there is no event to wait for, so the
        // event loop only runs for a moment.
        QTest::qWait(100);
        // Equality catches an end too many, for instance a mail that ended twice.
        QCOMPARE(failed.count() + finished.count(), count);
    }

    QTemporaryDir m_certificates;
    QTcpServer m_dropping;  // closes every connection before the greeting
    // Connections that the dropping server accepted; init resets it, and tests read it as the
    // number of attempts.
    int m_dropped = 0;
    SmtpTestServer m_plain;
    SmtpTestServer m_starttls;
    SmtpTestServer m_implicit;
    SmtpTestServer m_auth;
    SmtpTestServer m_untrusted;

private slots:
    void initTestCase()
    {
        // Opened before the servers start, ahead of the first use of the service in this test run.
        TestSupport::openDataRoot();

        QVERIFY(m_certificates.isValid());
        const QString dir = m_certificates.path();
        QVERIFY(SmtpTestServer::makeCertificates(dir));
        // Set before any connection, so the certificate authority made here counts as trusted
        // while the untrusted server's certificate does not.
        qputenv("SSL_CERT_FILE", (dir + "/ca.pem").toLocal8Bit());
        const QStringList trusted = {"--cert", dir + "/server.pem", "--key", dir + "/server.key"};
        // The plain server refuses senders and recipients whose text begins with "refused";
        // several tests rely on this for a lasting 5xx answer.
        m_plain.start({"--refuse-sender", "^refused", "--refuse-rcpt", "^refused"});
        m_starttls.start(QStringList{"--tls", "starttls"} + trusted);
        m_implicit.start(QStringList{"--tls", "implicit"} + trusted);
        m_auth.start(QStringList{"--tls", "starttls", "--auth", kAccount + ':' + kPassword} + trusted);
        m_untrusted.start({"--tls", "starttls", "--cert", dir + "/untrusted.pem", "--key", dir + "/untrusted.key"});
        // No test may run before every server is ready.
        for (SmtpTestServer *smtp : {&m_plain, &m_starttls, &m_implicit, &m_auth, &m_untrusted})
            QVERIFY(smtp->waitReady());
        QVERIFY(m_dropping.listen(QHostAddress::LocalHost));
        // Every pending connection is counted and aborted at once, before any greeting.
        connect(&m_dropping, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = m_dropping.nextPendingConnection()) {
                ++m_dropped;
                socket->abort();
                socket->deleteLater();
            }
        });

        // Made with the defaults: mail and the daily report off.
        QVERIFY(dailyTimer());
        QVERIFY(!dailyTimer()->isActive());
    }

    void init()
    {
        // Clears what each shared server recorded, so counts of mails and connections start at
        // zero in each slot.
        for (SmtpTestServer *smtp : {&m_plain, &m_starttls, &m_implicit, &m_auth, &m_untrusted})
            smtp->clear();
        m_dropped = 0;
        // Tests that need mails to wait longer set their own delays after this.
        service()->setRetryDelays(kQuickRetries, kQuickGiveUpMs);
        service()->setEnable(true);
        service()->setSenderName(QStringLiteral("Tolvane UPS"));
        service()->setSenderAddress(QStringLiteral("ups@example.org"));
        service()->setAuthAccount(kAccount);
        service()->setAuthPassword(kPassword);
        // The plain server with no encryption and no login is the default for every slot.
        useServer(&m_plain, 0);
        setRecipients({"first@example.org", "second@example.org", "third@example.org"});
    }

    void alarmAndTestMailInEveryMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("encrypt");
        QTest::addColumn<bool>("authEnable");
        // The mode is what the server reports in its "tls" field; the encrypt values 0, 1 and 2
        // choose none, STARTTLS and implicit TLS.
        QTest::newRow("plain") << "none" << 0 << false;
        QTest::newRow("starttls") << "starttls" << 1 << false;
        QTest::newRow("implicit tls") << "implicit" << 2 << false;
        QTest::newRow("starttls with login") << "starttls" << 1 << true;
        // 3 is no known mode and must fall back to a connection without encryption.
        QTest::newRow("any other value is plain") << "none" << 3 << false;
    }

    void alarmAndTestMailInEveryMode()
    {
        QFETCH(QString, mode);
        QFETCH(int, encrypt);
        QFETCH(bool, authEnable);
        // The login row needs the server that takes AUTH; the others pick by mode.
        SmtpTestServer *smtp = authEnable ? &m_auth
                               : mode == "starttls" ? &m_starttls
                               : mode == "implicit" ? &m_implicit
                                                    : &m_plain;
        useServer(smtp, encrypt, authEnable);
        // The password reaches the server as the store decodes it.
        service()->onSettingsChanged();
        // After the reload from the store, the password is the one given in init.
        QCOMPARE(service()->authPassword(), kPassword);

        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        service()->sendTestEMail();
        QCOMPARE(failed.count() + finished.count(), 0);  // never from inside the call
        waitForEnds(failed, finished, 2);
        QCOMPARE(finished.count(), 2);

        QCOMPARE(smtp->mails().size(), 2);
        const QJsonObject alarm = smtp->mails().at(0);
        QCOMPARE(alarm.value("tls").toString(), mode);
        // The display name is followed by the address in angle brackets, with no space between
        // them.
        QCOMPARE(SmtpTestServer::header(alarm, "From"), QStringLiteral("Tolvane UPS<ups@example.org>"));
        QCOMPARE(alarm.value("mail_from").toString(), QStringLiteral("ups@example.org"));
        QCOMPARE(addresses(alarm.value("rcpt_tos")),
                 QStringList({"first@example.org", "second@example.org", "third@example.org"}));
        QCOMPARE(alarm.value("subject").toString(), QStringLiteral("UPS Alarm"));
        QCOMPARE(SmtpTestServer::body(alarm), QByteArray("Mains failure\r\n\t\t\t\tFrom Wendra"));

        const QJsonObject test = smtp->mails().at(1);
        // The test mail goes to the sender address alone, not to the recipient list.
        QCOMPARE(addresses(test.value("rcpt_tos")), QStringList{"ups@example.org"});
        QCOMPARE(SmtpTestServer::header(test, "To"), QStringLiteral("ups@example.org"));
        QCOMPARE(test.value("subject").toString(), QStringLiteral("Test E-Mail"));
        QCOMPARE(SmtpTestServer::body(test), QByteArray("This is a test E-Mail!\r\n\t\t\t\tFrom Wendra"));

        // Both went over one session.
        QCOMPARE(smtp->connections(), 1);
        const QList<QJsonObject> logins = smtp->events("auth");
        if (authEnable) {
            // With the login on, exactly one AUTH with the account and the password unchanged;
            // with it off, none.
            QCOMPARE(logins.size(), 1);
            for (const QJsonObject &login : logins) {
                QCOMPARE(login.value("login").toString(), kAccount);
                QCOMPARE(login.value("password").toString(), kPassword);
            }
        } else {
            QVERIFY(logins.isEmpty());
        }
    }

    void emptySenderNameGivesTheBareAddress()
    {
        // An empty name leaves only the address in angle brackets.
        service()->setSenderName(QString());
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Battery low"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(SmtpTestServer::header(m_plain.mails().value(0), "From"), QStringLiteral("<ups@example.org>"));
    }

    void noAlarmMailWhileOffOrWithoutRecipients_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QStringList>("recipients");
        QTest::newRow("mail off") << false << QStringList{"first@example.org"};
        QTest::newRow("no recipients") << true << QStringList();
    }

    void noAlarmMailWhileOffOrWithoutRecipients()
    {
        QFETCH(bool, enable);
        QFETCH(QStringList, recipients);
        service()->setEnable(enable);
        setRecipients(recipients);
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);

        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        // With mail off or no recipients the alarm ends in no signal at all, neither failed nor
        // finished.
        QCOMPARE(failed.count() + finished.count(), 0);

        // The test mail goes out all the same, to the sender alone. Mails go
        // out in order: an alarm mail would have come first.
        service()->sendTestEMail();
        // Exactly one end here also proves that the alarm sent nothing.
        waitForEnds(failed, finished, 1);
        QCOMPARE(m_plain.connections(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(addresses(m_plain.mails().value(0).value("rcpt_tos")), QStringList{"ups@example.org"});
    }

    // A mail that waits for the server takes the settings in force at its
    // next attempt, and a change of them tries it at once.
    void waitingMailsTakeTheSettingsInForce()
    {
        // A retry after 60 s and giving up after an hour, so the mails could only go within the
        // test because of the settings change.
        service()->setRetryDelays({60000}, 3600 * 1000);
        useServer(nullptr, 0);  // nothing listens there
        QTimer *retry = service()->findChild<QTimer *>(QStringLiteral("mailRetryTimer"));
        QVERIFY(retry);
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        service()->sendAlarmEMail(QStringLiteral("Battery low"));
        // An active retry timer means the first attempt failed and both mails now wait.
        QTRY_VERIFY_WITH_TIMEOUT(retry->isActive(), 20000);
        QCOMPARE(failed.count() + finished.count(), 0);

        // The user corrects the server: the mails go now, not in a minute.
        useServer(&m_plain, 0);
        // Changed after the server: the From header shows that the send used the settings in force
        // when it ran.
        service()->setSenderName(QStringLiteral("Hall 2"));
        waitForEnds(failed, finished, 2);
        QCOMPARE(finished.count(), 2);
        // Both mails went, in the order they were made.
        QCOMPARE(m_plain.bodies(), QStringList({"Mains failure" + kSignature, "Battery low" + kSignature}));
        QCOMPARE(SmtpTestServer::header(m_plain.mails().first(), "From"), QStringLiteral("Hall 2<ups@example.org>"));
    }

    void withoutPasswordNoLogin()
    {
        // The server offers AUTH and takes mail without it.
        useServer(&m_plain, 0, true);
        // The login is on but there is no password, so no AUTH command is sent and the mail goes
        // without it.
        service()->setAuthPassword(QString());
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(m_plain.mails().size(), 1);
        QVERIFY(m_plain.events("auth-command").isEmpty());
    }

    // A 4xx answer means "later" and a 5xx "never", at every step of a mail;
    // a connection that the server drops may pass too. The test mail, whose
    // answer the settings page awaits, is not tried again.
    void laterAndNeverAtEveryStep_data()
    {
        QTest::addColumn<QStringList>("options");  // of the server; empty: one that drops every connection
        QTest::addColumn<bool>("testMail");
        QTest::addColumn<QString>("message");      // empty: emailFinished
        QTest::addColumn<bool>("triedAgain");

        // Added to each deferring row so the server's 4xx answers can give way and a later try can
        // succeed.
        const QStringList aWhile = {"--defer-for", "1"};
        QTest::newRow("421 greeting") << QStringList{"--defer-connect"} + aWhile << false << "" << true;
        // A 5xx greeting ends the mail at once with "connection failed" after one connection.
        QTest::newRow("554 greeting") << QStringList{"--refuse-connect"} << false << "connection failed" << false;
        QTest::newRow("451 at MAIL") << QStringList{"--defer-sender", "."} + aWhile << false << "" << true;
        QTest::newRow("550 at MAIL") << QStringList{"--refuse-sender", "."} << false << "sending failed" << false;
        QTest::newRow("451 at RCPT") << QStringList{"--defer-rcpt", "."} + aWhile << false << "" << true;
        QTest::newRow("550 at RCPT") << QStringList{"--refuse-rcpt", "."} << false << "sending failed" << false;
        QTest::newRow("451 after DATA") << QStringList{"--defer-data", "."} + aWhile << false << "" << true;
        QTest::newRow("554 after DATA") << QStringList{"--refuse-data", "."} << false << "sending failed" << false;
        // The third recipient is put off and then the data too; the mail must still reach all
        // three in the end.
        QTest::newRow("451 at one RCPT, then after DATA")
            << QStringList{"--defer-rcpt", "^third", "--defer-data", "."} + aWhile << false << "" << true;
        // Empty options: the dropping server, which the service retries until it gives the mail
        // up.
        QTest::newRow("connection dropped, given up") << QStringList() << false << "connection failed" << true;
        // Even a 4xx answer ends the test mail at once, with one attempt.
        QTest::newRow("test mail at 451") << QStringList{"--defer-rcpt", "."} + aWhile << true << "sending failed"
                                          << false;
        QTest::newRow("test mail, connection dropped") << QStringList() << true << "connection failed" << false;
    }

    void laterAndNeverAtEveryStep()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, testMail);
        QFETCH(QString, message);
        QFETCH(bool, triedAgain);
        // A server just for this row, stopped when the slot ends.
        SmtpTestServer smtp;
        if (!options.isEmpty()) {
            smtp.start(options);
            QVERIFY(smtp.waitReady());
            useServer(&smtp, 0);
        } else {
            useServer(&m_plain, 0);
            // Empty options point the service at the dropping server's port instead.
            service()->setServerPort(m_dropping.serverPort());
        }
        // A 300 ms retry and a 10 s limit give the deferred rows time for a second try.
        service()->setRetryDelays({300}, 10000);

        MessageCatcher log;
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        // Taken before the send, so the time in the give-up line can be checked against it to
        // within one second.
        const QDateTime made = QDateTime::currentDateTime();
        if (testMail)
            service()->sendTestEMail();
        else
            service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        if (options.isEmpty() && !testMail) {
            // Dropped again and again until it is old enough to give up;
            // then one line names it.
            QTRY_VERIFY_WITH_TIMEOUT(m_dropped >= 2, 20000);
            // A limit of 0 makes the mail old enough to give up at its next attempt.
            service()->setRetryDelays({300}, 0);
            QTRY_COMPARE_WITH_TIMEOUT(log.texts().filter(" is given up after ").size(), 1, 20000);
            const QString line = log.texts().filter(" is given up after ").first();
            QVERIFY2(line.startsWith("the mail \"UPS Alarm\" (Mains failure) of "), qPrintable(line));
            // The 19 characters after the first " of " are the time the mail was made, in the
            // format given.
            const QDateTime named = QDateTime::fromString(line.section(" of ", 1).left(19), "yyyy-MM-dd hh:mm:ss");
            QVERIFY2(qAbs(named.secsTo(made)) <= 1, qPrintable(line));
            QVERIFY2(line.contains("the server closed the connection while the client waited for its greeting"),
                     qPrintable(line));
        }
        waitForEnds(failed, finished, 1);
        if (message.isEmpty()) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(smtp.bodies(), QStringList{"Mains failure" + kSignature});
            // Every recipient has it.
            QCOMPARE(addresses(smtp.mails().first().value("rcpt_tos")),
                     QStringList({"first@example.org", "second@example.org", "third@example.org"}));
        } else {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), message);
        }
        // The dropping server counts its attempts in m_dropped; a test server counts connections
        // itself.
        const int attempts = options.isEmpty() ? m_dropped : smtp.connections();
        QVERIFY2(triedAgain ? attempts >= 2 : attempts == 1, qPrintable(QString::number(attempts)));
    }

    // Recipients that the server puts off get the mail later; the others get
    // it at once, and the mails after it are not held up.
    void recipientPutOffGetsTheMailLater()
    {
        SmtpTestServer smtp;
        // Recipients beginning with "late" are put off at RCPT for a while, so they can only get
        // the mails on a later try.
        smtp.start({"--defer-rcpt", "^late", "--defer-for", "1.5"});
        QVERIFY(smtp.waitReady());
        useServer(&smtp, 0);
        service()->setRetryDelays({400}, 60000);
        setRecipients({"first@example.org", "late@example.org"});
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        service()->sendAlarmEMail(QStringLiteral("Battery low"));
        // The first delivery of each mail reaches only the recipient that was not put off.
        QTRY_COMPARE_WITH_TIMEOUT(smtp.mails().size(), 2, 20000);
        for (const QJsonObject &mail : smtp.mails())
            QCOMPARE(addresses(mail.value("rcpt_tos")), QStringList{"first@example.org"});

        // Both mails count as finished before the later deliveries.
        waitForEnds(failed, finished, 2);
        QCOMPARE(finished.count(), 2);
        // Each put-off recipient then gets both mails, in their order.
        QTRY_COMPARE_WITH_TIMEOUT(smtp.mails().size(), 4, 20000);
        QStringList late;
        for (const QJsonObject &mail : smtp.mails().mid(2)) {
            QCOMPARE(addresses(mail.value("rcpt_tos")), QStringList{"late@example.org"});
            // The To header names both recipients even on the later delivery, as in the first.
            QCOMPARE(SmtpTestServer::header(mail, "To"), QStringLiteral("first@example.org, late@example.org"));
            late << QString::fromUtf8(SmtpTestServer::body(mail));
        }
        QCOMPARE(late, QStringList({"Mains failure" + kSignature, "Battery low" + kSignature}));
        // The same message both times.
        QCOMPARE(SmtpTestServer::header(smtp.mails().at(0), "Message-ID"),
                 SmtpTestServer::header(smtp.mails().at(2), "Message-ID"));
    }

    // The test mail, whose answer the settings page awaits, does not wait
    // behind a mail that waits to be tried again.
    void testMailGoesWhileAnAlarmMailWaits()
    {
        // A minute's retry keeps the alarm mail waiting for the rest of the test.
        service()->setRetryDelays({60000}, 3600 * 1000);
        QTimer *retry = service()->findChild<QTimer *>(QStringLiteral("mailRetryTimer"));
        QStringList ends;
        // The order of ends goes into a local list; the connections are cut before the slot
        // returns, since the lambdas hold that list by reference.
        QMetaObject::Connection onFailed = connect(service(), &ServiceEMail::emailFailed, this,
                                                   [&ends]() { ends << "failed"; });
        QMetaObject::Connection onFinished = connect(service(), &ServiceEMail::emailFinished, this,
                                                     [&ends]() { ends << "finished"; });
        // The dropping server, so both mails fail to connect.
        service()->setServerPort(m_dropping.serverPort());
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        // The alarm's first attempt was dropped and it now waits for its retry.
        QTRY_VERIFY_WITH_TIMEOUT(m_dropped == 1 && retry->isActive(), 20000);
        service()->sendTestEMail();
        QTRY_COMPARE_WITH_TIMEOUT(ends, QStringList{"failed"}, 20000);
        // Two drops in all: the test mail was tried at once, and the waiting alarm was not tried
        // along with it.
        QCOMPARE(m_dropped, 2);
        QVERIFY(retry->isActive());  // the alarm mail still waits
        // Changing the server tries the waiting alarm at once, well before its minute.
        useServer(&m_plain, 0);
        QTRY_COMPARE_WITH_TIMEOUT(ends, QStringList({"failed", "finished"}), 20000);
        disconnect(onFailed);
        disconnect(onFinished);
        QCOMPARE(m_plain.bodies(), QStringList{"Mains failure" + kSignature});
    }

    // Addresses by the rule of the settings page, wherever they come from:
    // the recipients are skipped, each logged once (in UTF-8) while the list
    // stays as it is, and so is a recipient that the server refuses for good.
    void addressesOutsideTheRuleAreSkipped()
    {
        MessageCatcher log;
        const QString accented = QString::fromUtf8("zo\xc3\xab@example.org");
        // The five cases: a non-ASCII address, a sound one, two addresses joined by a comma,
        // parentheses in the local part, and one the plain server refuses.
        QStringList list = {accented, "first@example.org", "a@x,b@y", "ups(x)@example.org", "refused@example.org"};
        setRecipients(list);
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        for (int alarm = 1; alarm <= 3; ++alarm)
            service()->sendAlarmEMail(QStringLiteral("Alarm %1").arg(alarm));
        waitForEnds(failed, finished, 3);
        QCOMPARE(finished.count(), 3);
        for (const QJsonObject &mail : m_plain.mails()) {
            QCOMPARE(addresses(mail.value("rcpt_tos")), QStringList{"first@example.org"});
            // The To header keeps the sound and the server-refused address, but not the skipped
            // ones.
            QCOMPARE(SmtpTestServer::header(mail, "To"), QStringLiteral("first@example.org, refused@example.org"));
        }
        // Counts the log lines so far that contain the text.
        const auto lines = [&log](const QString &text) { return log.texts().filter(text).size(); };
        QCOMPARE(lines("\"" + accented + "\" is not a valid e-mail address"), 1);
        QCOMPARE(lines("\"a@x,b@y\" is not a valid e-mail address"), 1);
        QCOMPARE(lines("\"ups(x)@example.org\" is not a valid e-mail address"), 1);
        QCOMPARE(lines("the server refuses the recipient <refused@example.org> (550 5.1.1 Recipient refused)"), 1);

        // Another list: each is told again, once.
        list << "second@example.org";
        // A changed list makes each problem worth one line again.
        setRecipients(list);
        service()->sendAlarmEMail(QStringLiteral("Alarm 4"));
        service()->sendAlarmEMail(QStringLiteral("Alarm 5"));
        waitForEnds(failed, finished, 5);
        QCOMPARE(lines("\"" + accented + "\" is not a valid e-mail address"), 2);
        QCOMPARE(lines("refuses the recipient <refused@example.org>"), 2);

        // A sender address outside the rule sends nothing; it is told once.
        service()->setSenderAddress(QStringLiteral("ups@example.org\nBcc: x@example.org"));
        service()->sendAlarmEMail(QStringLiteral("Alarm 6"));
        service()->sendAlarmEMail(QStringLiteral("Alarm 7"));
        waitForEnds(failed, finished, 7);
        // Both alarms fail with "sending failed", yet only one line tells of the sender.
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.last().first().toString(), QStringLiteral("sending failed"));
        QCOMPARE(lines("the sender address \"ups@example.org?Bcc: x@example.org\" is not a usable e-mail address"), 1);
        // Still the 5 mails from before; nothing left with the bad sender.
        QCOMPARE(m_plain.mails().size(), 5);
    }

    // The address rule as a table: what it takes, and for everything else
    // the reason a log line gives. The pattern the page reads is the one the
    // rule is judged by.
    void addressRule()
    {
        const MailAddressCases cases = MailAddressCases::load();
        // The table must hold both accepted and refused cases, or the loops below would check
        // nothing.
        QVERIFY(!cases.accepted.isEmpty() && !cases.refused.isEmpty());
        // The pattern the page reads through the property is the rule's own pattern.
        QCOMPARE(service()->property("addressPattern").toString(), MailAddress::pattern());
        const QRegularExpression pattern(MailAddress::pattern());
        QVERIFY(pattern.isValid());
        for (const QString &address : cases.accepted) {
            QVERIFY2(MailAddress::isValid(address), qUtf8Printable(address));
            QVERIFY2(MailAddress::isMailable(address), qUtf8Printable(address));
            QCOMPARE(MailAddress::problem(address), QString());
            QVERIFY(pattern.match(address).hasMatch());
        }
        for (const auto &entry : cases.earlier) {
            // Addresses that earlier versions let users store fail the page's rule but may still
            // be mailed to.
            QVERIFY2(!MailAddress::isValid(entry.first), qUtf8Printable(entry.first));
            QVERIFY2(MailAddress::isMailable(entry.first), qUtf8Printable(entry.first));
            QVERIFY2(MailAddress::problem(entry.first).contains(entry.second), qUtf8Printable(entry.first));
        }
        for (const auto &entry : cases.refused) {
            const QString problem = MailAddress::problem(entry.first);
            QVERIFY2(!MailAddress::isValid(entry.first), qUtf8Printable(entry.first));
            QVERIFY2(!MailAddress::isMailable(entry.first), qUtf8Printable(entry.first));
            QVERIFY2(problem.contains(entry.second), qUtf8Printable(entry.first + QStringLiteral(": ") + problem));
        }
        // At most 254 characters; a long text is judged at once.
        const QString longest = QString(64, QLatin1Char('a')) + QLatin1Char('@') + QString(184, QLatin1Char('b'))
            + QStringLiteral(".test");
        QCOMPARE(longest.size(), 254);
        QVERIFY(MailAddress::isValid(longest));
        // One more character, 255, is refused with a reason that names 254.
        QVERIFY(!MailAddress::isValid(QLatin1Char('a') + longest));
        QVERIFY(MailAddress::problem(QLatin1Char('a') + longest).contains(QStringLiteral("254")));
        // Both long texts fail only at their last character; judging them must take under 100 ms.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!MailAddress::isValid(QString(250, QLatin1Char('a')) + QStringLiteral("@b-")));
        QVERIFY(!MailAddress::isValid(QStringLiteral("a@") + QString(240, QLatin1Char('b')) + QStringLiteral("-")));
        QVERIFY(clock.elapsed() < 100);
    }

    // The sender, which the page does not check, only has to be one plain
    // address: a domain of one label is taken too.
    void senderRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("sender");
        QTest::newRow("plain") << "ops@example.org" << true;
        QTest::newRow("hyphen and plus") << "ups+alarms@my-site.example" << true;
        // A domain of a single label is taken for the sender, though not required of recipients.
        QTest::newRow("one label") << "ups@localhost" << true;
        QTest::newRow("two addresses") << "a@x,b@y" << false;
        QTest::newRow("angle brackets") << "<a@example.org>" << false;
        // A line feed after the address is refused, as it would end the header line.
        QTest::newRow("line feed after it") << "ops@example.org\n" << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("zo\xc3\xab@example.org") << false;
        QTest::newRow("empty") << "" << false;
    }

    void senderRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, sender);
        QCOMPARE(MailAddress::isUsableSender(address), sender);
    }

    // The whole table as the recipient list: the mail goes to every address
    // the rule takes and to those that earlier versions let users store, in
    // the list's order; each other one is named once with its reason.
    void sendPathTakesTheRule()
    {
        const MailAddressCases cases = MailAddressCases::load();
        MessageCatcher log;
        // Every case of the table at once, in its order, as the recipient list.
        setRecipients(cases.all());
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        service()->sendAlarmEMail(QStringLiteral("Mains normal"));
        waitForEnds(failed, finished, 2);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(m_plain.mails().size(), 2);
        // Both mails go to exactly the kept addresses, in the list's order.
        for (const QJsonObject &mail : m_plain.mails())
            QCOMPARE(addresses(mail.value("rcpt_tos")), cases.kept());
        for (const auto &entry : cases.refused) {
            const QStringList lines = log.texts().filter(QStringLiteral("the recipient \"%1\" is not a valid e-mail address (")
                                                             .arg(QString::fromUtf8(MailAddress::loggable(entry.first))));
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(entry.second), qUtf8Printable(lines.first()));
        }
    }

    // A login over a connection without encryption to another machine is
    // told once per change of the mail settings.
    void plainLoginToAnotherMachineIsTold()
    {
        MessageCatcher log;
        const auto warnings = [&log]() {
            return log.texts().filter(QStringLiteral("goes over a connection without encryption")).size();
        };
        // Mails to a machine that does not answer wait a minute before trying again.
        service()->setRetryDelays({60000}, 3600 * 1000);
        useServer(&m_plain, 0, true);  // this machine: nothing to tell
        service()->sendAlarmEMail(QStringLiteral("Alarm 1"));
        QTRY_COMPARE_WITH_TIMEOUT(m_plain.mails().size(), 1, 20000);
        // A login to this machine draws no warning.
        QCOMPARE(warnings(), 0);

        // A machine elsewhere (a documentation address that nothing answers).
        service()->setServerAddress(QStringLiteral("192.0.2.1"));
        service()->sendAlarmEMail(QStringLiteral("Alarm 2"));
        service()->sendAlarmEMail(QStringLiteral("Alarm 3"));
        // Two mails wait for the unreachable machine, yet the warning comes once.
        QTRY_COMPARE_WITH_TIMEOUT(warnings(), 1, 20000);
        QVERIFY(log.texts().filter("the login to 192.0.2.1 goes over").size() == 1);
        // A new port is a change of the mail settings, so the warning comes again.
        service()->setServerPort(2525);
        QTRY_COMPARE_WITH_TIMEOUT(warnings(), 2, 20000);
        // With STARTTLS the login is encrypted: after 200 ms there is still no new warning.
        service()->setEncrypt(1);
        QTest::qWait(200);
        QCOMPARE(warnings(), 2);

        // Back home: the waiting mails go at once.
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        useServer(&m_plain, 0, true);
        // The two waiting mails go as soon as the server is this machine again, with no warning.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
        QCOMPARE(warnings(), 2);
    }

    void everyFailureEndsInItsSignal_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<int>("encrypt");
        QTest::addColumn<bool>("authEnable");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("message");  // empty: emailFinished

        const QString sender = QStringLiteral("ups@example.org");
        const QStringList to = {"first@example.org"};
        // The empty name finds no server, so the connection goes to a port where nothing listens.
        QTest::newRow("closed port") << "" << 0 << false << kPassword << sender << to << "connection failed";
        // STARTTLS is asked of the plain server, which does not offer it.
        QTest::newRow("no STARTTLS offered") << "plain" << 1 << true << kPassword << sender << to
                                             << "encryption failed";
        QTest::newRow("untrusted certificate") << "untrusted" << 1 << false << kPassword << sender << to
                                               << "encryption failed";
        QTest::newRow("wrong password") << "auth" << 1 << true << "wrong" << sender << to << "authentication failed";
        QTest::newRow("sender refused") << "plain" << 0 << false << kPassword << "refused@example.org" << to
                                        << "sending failed";
        QTest::newRow("every recipient refused") << "plain" << 0 << false << kPassword << sender
                                                 << QStringList{"refused1@example.org", "refused2@example.org"}
                                                 << "sending failed";
        // One refused recipient does not fail the mail; it reaches the other.
        QTest::newRow("one recipient refused") << "plain" << 0 << false << kPassword << sender
                                               << QStringList{"refused@example.org", "first@example.org"} << "";
        // The address with a line break is skipped and the other one gets the mail; the raw mail
        // must not contain the text of the added header.
        QTest::newRow("recipient with a line break")
            << "plain" << 0 << false << kPassword << sender
            << QStringList{"first@example.org\r\nBcc: evil@example.org", "second@example.org"} << "";
        QTest::newRow("sender with a line break") << "plain" << 0 << false << kPassword
                                                  << "ups@example.org\r\nBcc: evil@example.org" << to
                                                  << "sending failed";
    }

    void everyFailureEndsInItsSignal()
    {
        QFETCH(QString, serverName);
        QFETCH(int, encrypt);
        QFETCH(bool, authEnable);
        QFETCH(QString, password);
        QFETCH(QString, sender);
        QFETCH(QStringList, recipients);
        QFETCH(QString, message);
        const QHash<QString, SmtpTestServer *> servers = {
            {"plain", &m_plain}, {"auth", &m_auth}, {"untrusted", &m_untrusted}};
        // A name not in the hash gives a null pointer, and useServer then uses the unused port.
        SmtpTestServer *smtp = servers.value(serverName);
        useServer(smtp, encrypt, authEnable);
        service()->setAuthPassword(password);
        service()->setSenderAddress(sender);
        setRecipients(recipients);

        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        waitForEnds(failed, finished, 1);
        if (message.isEmpty()) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(smtp->mails().size(), 1);
            QCOMPARE(addresses(smtp->mails().first().value("rcpt_tos")), QStringList{recipients.last()});
            QVERIFY(!SmtpTestServer::raw(smtp->mails().first()).contains("evil"));
        } else {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), message);
            if (smtp) {
                QVERIFY(smtp->mails().isEmpty());
                // When encryption fails, no login reaches the server, so no credentials go
                // unencrypted.
                if (message == QLatin1String("encryption failed"))
                    QVERIFY(smtp->events("auth").isEmpty());  // no credentials in the clear
            }
        }
    }

    void propertiesWriteThrough_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");

        // Each row writes one property and names the Settings key it is stored under and the text
        // expected there.
        QTest::newRow("enable") << QByteArray("enable") << int(Settings::EMailEnable) << QVariant(false)
                                << QVariant(false);
        QTest::newRow("serverAddress") << QByteArray("serverAddress") << int(Settings::EMailServerAddress)
                                       << QVariant("smtp.example.org") << QVariant("smtp.example.org");
        // 65535 checks that a port above the signed 16-bit range is stored whole.
        QTest::newRow("serverPort above 32767") << QByteArray("serverPort") << int(Settings::EMailServerPort)
                                                << QVariant(65535) << QVariant(65535);
        QTest::newRow("senderName") << QByteArray("senderName") << int(Settings::EMailSenderName)
                                    << QVariant("Hall 2") << QVariant("Hall 2");
        QTest::newRow("senderAddress") << QByteArray("senderAddress") << int(Settings::EMailSenderAddress)
                                       << QVariant("hall2@example.org") << QVariant("hall2@example.org");
        QTest::newRow("encrypt") << QByteArray("encrypt") << int(Settings::EMailEncrypt) << QVariant(2) << QVariant(2);
        QTest::newRow("authEnable") << QByteArray("authEnable") << int(Settings::EMailAuthEnable) << QVariant(true)
                                    << QVariant(true);
        QTest::newRow("authAccount") << QByteArray("authAccount") << int(Settings::EMailAuthName)
                                     << QVariant("someone") << QVariant("someone");
        QTest::newRow("authPassword") << QByteArray("authPassword") << int(Settings::EMailAuthPassword)
                                      << QVariant("other secret") << QVariant("other secret");
        QTest::newRow("dailyEnable") << QByteArray("dailyEnable") << int(Settings::EMailDailyEnable)
                                     << QVariant(true) << QVariant(true);
        // Hour, minute and second share one stored time: the rows run in order on the shared
        // service, so the minute and second rows build on hour 23.
        QTest::newRow("dailyHour") << QByteArray("dailyHour") << int(Settings::EMailDailyTime) << QVariant(23)
                                   << QVariant("23:00:00");
        QTest::newRow("dailyMinute") << QByteArray("dailyMinute") << int(Settings::EMailDailyTime) << QVariant(59)
                                     << QVariant("23:59:00");
        QTest::newRow("dailySecond") << QByteArray("dailySecond") << int(Settings::EMailDailyTime) << QVariant(7)
                                     << QVariant("23:59:07");
    }

    void propertiesWriteThrough()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        Settings *settings = Settings::instance();

        QVERIFY(service()->setProperty(property, value));
        QCOMPARE(service()->property(property), value);
        // Compared as text, since the store may hand the value back as another type.
        QCOMPARE(settings->getSettings(type).toString(), stored.toString());

        // Writing the current value stores nothing.
        settings->setSettings(type, QStringLiteral("changed behind the back"));
        QVERIFY(service()->setProperty(property, value));
        QCOMPARE(settings->getSettings(type).toString(), QStringLiteral("changed behind the back"));
        // The stored value is put back for the rows and slots that follow.
        settings->setSettings(type, stored);
    }

    void passwordIsNotStoredInTheClear()
    {
        service()->setAuthPassword(QStringLiteral("plain text secret"));
        // The second argument asks for the stored form itself; it must be neither empty nor hold
        // the word from the password.
        const QString raw = Settings::instance()->getSettings(Settings::EMailAuthPassword, true).toString();
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains(QStringLiteral("secret")));
        // The ordinary read gives the password back as it was set.
        QCOMPARE(Settings::instance()->getSettings(Settings::EMailAuthPassword).toString(),
                 QStringLiteral("plain text secret"));
    }

    void outOfRangeValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("negative port") << QByteArray("serverPort") << QVariant(-1);
        QTest::newRow("port above 65535") << QByteArray("serverPort") << QVariant(65536);
        QTest::newRow("hour 24") << QByteArray("dailyHour") << QVariant(24);
        QTest::newRow("minute -1") << QByteArray("dailyMinute") << QVariant(-1);
        QTest::newRow("second 60") << QByteArray("dailySecond") << QVariant(60);
    }

    void outOfRangeValuesAreRefused()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        // Known values first, so the stored port and time below can be compared with fixed texts.
        service()->setServerPort(2525);
        service()->setDailyHour(12);
        service()->setDailyMinute(30);
        service()->setDailySecond(15);
        const QVariant before = service()->property(property);
        service()->setProperty(property, value);
        // A refused value leaves both the property and the store as they were.
        QCOMPARE(service()->property(property), before);
        QCOMPARE(Settings::instance()->getSettings(Settings::EMailServerPort).toInt(), 2525);
        QCOMPARE(Settings::instance()->getSettings(Settings::EMailDailyTime).toString(), QStringLiteral("12:30:15"));
    }

    void timerFollowsTheSwitches()
    {
        // The timer runs only while both mail and the daily report are on.
        service()->setEnable(false);
        service()->setDailyEnable(false);
        QVERIFY(!dailyTimer()->isActive());

        service()->setDailyEnable(true);  // mail still off
        QVERIFY(!dailyTimer()->isActive());
        service()->setEnable(true);
        QVERIFY(dailyTimer()->isActive());
        // It ticks every second.
        QCOMPARE(dailyTimer()->interval(), 1000);

        // Reloading the settings revisits the decision.
        Settings::instance()->setSettings(Settings::EMailEnable, false);
        service()->onSettingsChanged();
        QVERIFY(!service()->enable());
        QVERIFY(!dailyTimer()->isActive());
        Settings::instance()->setSettings(Settings::EMailEnable, true);
        service()->onSettingsChanged();
        QVERIFY(dailyTimer()->isActive());

        // Moving the report time leaves the timer alone.
        service()->setDailyHour(service()->dailyHour() == 5 ? 6 : 5);
        QVERIFY(dailyTimer()->isActive());

        service()->setDailyEnable(false);
        QVERIFY(!dailyTimer()->isActive());
        service()->setDailyEnable(true);
        QVERIFY(dailyTimer()->isActive());
        service()->setEnable(false);
        QVERIFY(!dailyTimer()->isActive());
        service()->setDailyEnable(false);
        service()->setEnable(true);
        QVERIFY(!dailyTimer()->isActive());
    }

    void reportMailCarriesTheAttachment()
    {
        const QString path = TestSupport::dataRoot() + "/record.xlsx";
        // Four bytes with their length given, then 3000 filler bytes; the service reads the
        // attachment from this file.
        QByteArray workbook("PK\x03\x04", 4);
        workbook += QByteArray(3000, '\xa5');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(workbook);
        file.close();

        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        // The report goes to the whole recipient list with the file attached.
        QVERIFY(service()->sendEMailToUsers(QStringLiteral("Daily Report"), QStringLiteral("UPS daily report."), path));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        const QJsonObject mail = m_plain.mails().value(0);
        QCOMPARE(addresses(mail.value("rcpt_tos")),
                 QStringList({"first@example.org", "second@example.org", "third@example.org"}));
        QCOMPARE(mail.value("subject").toString(), QStringLiteral("Daily Report"));
        QCOMPARE(SmtpTestServer::body(mail), QByteArray("UPS daily report.\r\n\t\t\t\tFrom Wendra"));
        const QJsonObject attachment = mail.value("attachments").toArray().first().toObject();
        QCOMPARE(attachment.value("filename").toString(), QStringLiteral("record.xlsx"));
        QCOMPARE(attachment.value("content_type").toString(), QStringLiteral("application/octet-stream"));
        // The attachment's base64 data decodes to the file's bytes.
        QCOMPARE(QByteArray::fromBase64(attachment.value("data").toString().toLatin1()), workbook);

        setRecipients({});
        // Without recipients the report call returns false.
        QVERIFY(!service()->sendEMailToUsers(QStringLiteral("Daily Report"), QStringLiteral("x"), path));
    }
};

TOLVANE_TEST_MAIN(TestServiceEMail)
#include "tst_serviceemail.moc"
