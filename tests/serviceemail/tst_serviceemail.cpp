#include "common/smtptestserver.h"
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "models/listmodelemailuser.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kSignature = QStringLiteral("\r\n\t\t\t\tFrom Wendra");
const QString kAccount = QStringLiteral("account@example.org");
const QString kPassword = QString::fromUtf8("s\xc3\xa9" "cret:42");
// Mails that cannot reach the server are tried again quickly here.
const QVector<int> kQuickRetries = {50, 50, 50};

QStringList addresses(const QJsonValue &value)
{
    QStringList result;
    for (const QJsonValue &item : value.toArray())
        result << item.toString();
    return result;
}

ServiceEMail *service()
{
    return ServiceEMail::instance();
}

void setRecipients(const QStringList &users)
{
    ListModelEMailUser *model = service()->userModel();
    model->removeAll();
    for (const QString &user : users)
        model->addUser(user);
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

QTimer *dailyTimer()
{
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
        service()->setServerPort(smtp ? smtp->port() : SmtpTestServer::unusedPort());
        service()->setEncrypt(encrypt);
        service()->setAuthEnable(authEnable);
    }

    // Waits until count mails have ended and nothing more follows.
    void waitForEnds(QSignalSpy &failed, QSignalSpy &finished, int count)
    {
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() + finished.count() >= count, 20000);
        // Nothing more may follow; there is no event to wait for, so the
        // event loop only runs for a moment.
        QTest::qWait(100);
        QCOMPARE(failed.count() + finished.count(), count);
    }

    QStringList bodies(const SmtpTestServer &smtp)
    {
        QStringList result;
        for (const QJsonObject &mail : smtp.mails())
            result << QString::fromUtf8(SmtpTestServer::body(mail));
        return result;
    }

    QTemporaryDir m_certificates;
    QTcpServer m_dropping;  // closes every connection before the greeting
    int m_dropped = 0;
    SmtpTestServer m_plain;
    SmtpTestServer m_starttls;
    SmtpTestServer m_implicit;
    SmtpTestServer m_auth;
    SmtpTestServer m_untrusted;

private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();

        QVERIFY(m_certificates.isValid());
        const QString dir = m_certificates.path();
        QVERIFY(SmtpTestServer::makeCertificates(dir));
        qputenv("SSL_CERT_FILE", (dir + "/ca.pem").toLocal8Bit());
        const QStringList trusted = {"--cert", dir + "/server.pem", "--key", dir + "/server.key"};
        m_plain.start({"--refuse-sender", "^refused", "--refuse-rcpt", "^refused"});
        m_starttls.start(QStringList{"--tls", "starttls"} + trusted);
        m_implicit.start(QStringList{"--tls", "implicit"} + trusted);
        m_auth.start(QStringList{"--tls", "starttls", "--auth", kAccount + ':' + kPassword} + trusted);
        m_untrusted.start({"--tls", "starttls", "--cert", dir + "/untrusted.pem", "--key", dir + "/untrusted.key"});
        for (SmtpTestServer *smtp : {&m_plain, &m_starttls, &m_implicit, &m_auth, &m_untrusted})
            QVERIFY(smtp->waitReady());
        QVERIFY(m_dropping.listen(QHostAddress::LocalHost));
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
        for (SmtpTestServer *smtp : {&m_plain, &m_starttls, &m_implicit, &m_auth, &m_untrusted})
            smtp->clear();
        m_dropped = 0;
        service()->setRetryDelays(kQuickRetries);
        service()->setEnable(true);
        service()->setSenderName(QStringLiteral("Tolvane UPS"));
        service()->setSenderAddress(QStringLiteral("ups@example.org"));
        service()->setAuthAccount(kAccount);
        service()->setAuthPassword(kPassword);
        useServer(&m_plain, 0);
        setRecipients({"first@example.org", "second@example.org", "third@example.org"});
    }

    void alarmAndTestMailInEveryMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("encrypt");
        QTest::addColumn<bool>("authEnable");
        QTest::newRow("plain") << "none" << 0 << false;
        QTest::newRow("starttls") << "starttls" << 1 << false;
        QTest::newRow("implicit tls") << "implicit" << 2 << false;
        QTest::newRow("starttls with login") << "starttls" << 1 << true;
        QTest::newRow("any other value is plain") << "none" << 3 << false;
    }

    void alarmAndTestMailInEveryMode()
    {
        QFETCH(QString, mode);
        QFETCH(int, encrypt);
        QFETCH(bool, authEnable);
        SmtpTestServer *smtp = authEnable ? &m_auth
                               : mode == "starttls" ? &m_starttls
                               : mode == "implicit" ? &m_implicit
                                                    : &m_plain;
        useServer(smtp, encrypt, authEnable);
        // The password reaches the server as the store decodes it.
        service()->onSettingsChanged();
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
        QCOMPARE(SmtpTestServer::header(alarm, "From"), QStringLiteral("Tolvane UPS<ups@example.org>"));
        QCOMPARE(alarm.value("mail_from").toString(), QStringLiteral("ups@example.org"));
        QCOMPARE(addresses(alarm.value("rcpt_tos")),
                 QStringList({"first@example.org", "second@example.org", "third@example.org"}));
        QCOMPARE(alarm.value("subject").toString(), QStringLiteral("UPS Alarm"));
        QCOMPARE(SmtpTestServer::body(alarm), QByteArray("Mains failure\r\n\t\t\t\tFrom Wendra"));

        const QJsonObject test = smtp->mails().at(1);
        QCOMPARE(addresses(test.value("rcpt_tos")), QStringList{"ups@example.org"});
        QCOMPARE(SmtpTestServer::header(test, "To"), QStringLiteral("ups@example.org"));
        QCOMPARE(test.value("subject").toString(), QStringLiteral("Test E-Mail"));
        QCOMPARE(SmtpTestServer::body(test), QByteArray("This is a test E-Mail!\r\n\t\t\t\tFrom Wendra"));

        const QList<QJsonObject> logins = smtp->events("auth");
        if (authEnable) {
            QCOMPARE(logins.size(), 2);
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
        QCOMPARE(failed.count() + finished.count(), 0);

        // The test mail goes out all the same, to the sender alone. Mails go
        // out in order: an alarm mail would have come first.
        service()->sendTestEMail();
        waitForEnds(failed, finished, 1);
        QCOMPARE(m_plain.connections(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(addresses(m_plain.mails().value(0).value("rcpt_tos")), QStringList{"ups@example.org"});
    }

    void burstOfAlarmsDeliversEveryMail()
    {
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        service()->sendAlarmEMail(QStringLiteral("Battery low"));
        // A mail keeps the server of the moment it was made.
        useServer(nullptr, 0);
        service()->sendAlarmEMail(QStringLiteral("UPS fault"));
        useServer(&m_plain, 0);
        service()->sendAlarmEMail(QStringLiteral("Mains normal"));

        waitForEnds(failed, finished, 4);
        QCOMPARE(finished.count(), 3);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("connection failed"));
        QCOMPARE(bodies(m_plain), QStringList({"Mains failure" + kSignature, "Battery low" + kSignature,
                                               "Mains normal" + kSignature}));
    }

    void withoutPasswordNoLogin()
    {
        // The server offers AUTH and takes mail without it.
        useServer(&m_plain, 0, true);
        service()->setAuthPassword(QString());
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(m_plain.mails().size(), 1);
        QVERIFY(m_plain.events("auth-command").isEmpty());
    }

    // A server that cannot be reached gets the mail again later; a refusal or
    // the test mail gets no second attempt.
    void onlyUnreachableServersAreTriedAgain_data()
    {
        QTest::addColumn<bool>("testMail");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("dropping");  // else the plain server
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("message");
        QTest::newRow("alarm mail, connection dropped") << false << "ups@example.org" << true << 4
                                                        << "connection failed";
        QTest::newRow("test mail, connection dropped") << true << "ups@example.org" << true << 1
                                                       << "connection failed";
        QTest::newRow("alarm mail, sender refused") << false << "refused@example.org" << false << 1
                                                    << "sending failed";
    }

    void onlyUnreachableServersAreTriedAgain()
    {
        QFETCH(bool, testMail);
        QFETCH(QString, sender);
        QFETCH(bool, dropping);
        QFETCH(int, attempts);
        QFETCH(QString, message);
        useServer(&m_plain, 0);
        if (dropping)
            service()->setServerPort(m_dropping.serverPort());
        service()->setSenderAddress(sender);

        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        if (testMail)
            service()->sendTestEMail();
        else
            service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        waitForEnds(failed, finished, 1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), message);
        QCOMPARE(dropping ? m_dropped : m_plain.connections(), attempts);
    }

    // The test mail, whose answer the settings page awaits, does not wait
    // behind a mail that waits to be tried again.
    void testMailGoesWhileAnAlarmMailWaits()
    {
        service()->setRetryDelays({1000});
        QStringList ends;
        QMetaObject::Connection onFailed = connect(service(), &ServiceEMail::emailFailed, this,
                                                   [&ends]() { ends << "alarm failed"; });
        QMetaObject::Connection onFinished = connect(service(), &ServiceEMail::emailFinished, this,
                                                     [&ends]() { ends << "test finished"; });
        useServer(&m_plain, 0);
        service()->setServerPort(m_dropping.serverPort());
        service()->sendAlarmEMail(QStringLiteral("Mains failure"));
        QTRY_COMPARE_WITH_TIMEOUT(m_dropped, 1, 20000);
        useServer(&m_plain, 0);
        service()->sendTestEMail();
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, 20000);
        disconnect(onFailed);
        disconnect(onFinished);
        QCOMPARE(ends, QStringList({"test finished", "alarm failed"}));
        QCOMPARE(m_dropped, 2);
    }

    // The server hangs while alarms keep coming, then goes away, and is
    // restarted: every mail arrives, in order, once it is back.
    void mailsSurviveAServerOutage()
    {
        SmtpTestServer smtp;
        smtp.start();
        QVERIFY(smtp.waitReady());
        const quint16 port = smtp.port();
        useServer(&smtp, 0);
        service()->setRetryDelays({500, 1500, 10000});
        QTimer *retry = service()->findChild<QTimer *>(QStringLiteral("mailRetryTimer"));
        QVERIFY(retry);
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        service()->sendAlarmEMail(QStringLiteral("Alarm 0"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        smtp.suspend();
        QStringList expected;
        for (int alarm = 1; alarm <= 10; ++alarm) {
            service()->sendAlarmEMail(QStringLiteral("Alarm %1").arg(alarm));
            expected << QStringLiteral("Alarm %1").arg(alarm) + kSignature;
            // The first of them waits on the hung server for its greeting.
            if (alarm == 1)
                QTRY_VERIFY_WITH_TIMEOUT(connectedTo(port), 20000);
        }
        smtp.kill();
        // Connections are refused for a while: an attempt meets the closed
        // port and the mail waits for the next one.
        QTRY_VERIFY_WITH_TIMEOUT(retry->isActive() && retry->interval() == 1500, 20000);
        smtp.start({"--port", QString::number(port)});
        QVERIFY(smtp.waitReady());

        QTRY_COMPARE_WITH_TIMEOUT(failed.count() + finished.count(), 11, 30000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(bodies(smtp), expected);
    }

    // At most 200 mails are held: the oldest waiting alarm mail gives way.
    void burstBeyondTheBoundDropsTheOldestAlarm()
    {
        useServer(nullptr, 0);  // every mail fails at once, and is not tried again
        service()->setRetryDelays({});
        QSignalSpy failed(service(), &ServiceEMail::emailFailed);
        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
        QTest::ignoreMessage(QtWarningMsg, "200 mails are waiting for the server; "
                                           "the oldest alarm mail (\"Alarm 1\") is dropped");
        for (int alarm = 0; alarm <= 200; ++alarm) {
            service()->sendAlarmEMail(QStringLiteral("Alarm %1").arg(alarm));
            if (alarm != 1)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^mail through .* failed"));
        }
        waitForEnds(failed, finished, 201);
        QCOMPARE(failed.count(), 201);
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
        QTest::newRow("closed port") << "" << 0 << false << kPassword << sender << to << "connection failed";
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
        QTest::newRow("one recipient refused") << "plain" << 0 << false << kPassword << sender
                                               << QStringList{"refused@example.org", "first@example.org"} << "";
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

        QTest::newRow("enable") << QByteArray("enable") << int(Settings::EMailEnable) << QVariant(false)
                                << QVariant(false);
        QTest::newRow("serverAddress") << QByteArray("serverAddress") << int(Settings::EMailServerAddress)
                                       << QVariant("smtp.example.org") << QVariant("smtp.example.org");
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
        QCOMPARE(settings->getSettings(type).toString(), stored.toString());

        // Writing the current value stores nothing.
        settings->setSettings(type, QStringLiteral("changed behind the back"));
        QVERIFY(service()->setProperty(property, value));
        QCOMPARE(settings->getSettings(type).toString(), QStringLiteral("changed behind the back"));
        settings->setSettings(type, stored);
    }

    void passwordIsNotStoredInTheClear()
    {
        service()->setAuthPassword(QStringLiteral("plain text secret"));
        const QString raw = Settings::instance()->getSettings(Settings::EMailAuthPassword, true).toString();
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains(QStringLiteral("secret")));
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
        service()->setServerPort(2525);
        service()->setDailyHour(12);
        service()->setDailyMinute(30);
        service()->setDailySecond(15);
        const QVariant before = service()->property(property);
        service()->setProperty(property, value);
        QCOMPARE(service()->property(property), before);
        QCOMPARE(Settings::instance()->getSettings(Settings::EMailServerPort).toInt(), 2525);
        QCOMPARE(Settings::instance()->getSettings(Settings::EMailDailyTime).toString(), QStringLiteral("12:30:15"));
    }

    void timerFollowsTheSwitches()
    {
        service()->setEnable(false);
        service()->setDailyEnable(false);
        QVERIFY(!dailyTimer()->isActive());

        service()->setDailyEnable(true);  // mail still off
        QVERIFY(!dailyTimer()->isActive());
        service()->setEnable(true);
        QVERIFY(dailyTimer()->isActive());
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
        QByteArray workbook("PK\x03\x04", 4);
        workbook += QByteArray(3000, '\xa5');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(workbook);
        file.close();

        QSignalSpy finished(service(), &ServiceEMail::emailFinished);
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
        QCOMPARE(QByteArray::fromBase64(attachment.value("data").toString().toLatin1()), workbook);

        setRecipients({});
        QVERIFY(!service()->sendEMailToUsers(QStringLiteral("Daily Report"), QStringLiteral("x"), path));
    }
};

TOLVANE_TEST_MAIN(TestServiceEMail)
#include "tst_serviceemail.moc"
