/*
 * Exercises the e-mail service end to end against a local SMTP test server. initTestCase writes
 * the e-mail settings into the INI config file, then initialises Settings and Database and stores
 * two recipients. Each later test rewrites a setting and calls onSettingsChanged so the service
 * reads the file again. QtTest runs the slots in declaration order, and they share the server, the
 * config file and the singleton service. State left by one test, such as the retry delays or the
 * enable switch, therefore carries into the next.
 */
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QJsonArray>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Signature that follows every alarm text in a mail body; the expected bodies are built as the
// alarm text plus this suffix.
const QString kSignature = QStringLiteral("\r\n\t\t\t\tFrom Wendra");

QString configPath()
{
    // Every helper and the service read and write this one file under the test data root.
    return TestSupport::dataRoot() + QStringLiteral("/cfg/config.cfg");
}

// The service build cannot write settings: change the file as the desktop program would.
void writeSetting(const QString &key, const QVariant &value)
{
    // IniFormat on the data root's config file; sync() forces the value onto disk before the
    // service is told to read it back.
    QSettings file(configPath(), QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
}

void addRecipient(const QString &user)
{
    // A default-constructed QSqlQuery runs on Qt's default connection, so this helper is only
    // called after Database::instance()->init().
    QSqlQuery query;
    query.prepare(QStringLiteral("insert into email_user (user) values (?)"));
    query.addBindValue(user);
    // QVERIFY here returns from this helper only, not from initTestCase, but the failure is still
    // recorded for the test.
    QVERIFY(query.exec());
}

} // namespace

class TestServiceEMailService : public QObject
{
    Q_OBJECT
private:
    SmtpTestServer m_plain;

private slots:
    void initTestCase()
    {
        // The server must be listening before its port is written into the settings below.
        m_plain.start();
        QVERIFY(m_plain.waitReady());
        TestSupport::createDataFolders();
        writeSetting("email/enable", true);
        writeSetting("email/dailyEnable", true);
        writeSetting("email/serverAddr", "127.0.0.1");
        writeSetting("email/serverPort", m_plain.port());
        writeSetting("email/userName", "Service");
        writeSetting("email/userAddr", "svc@example.org");
        // Settings and Database are initialised only after the file holds every e-mail value, so
        // their first read already sees them.
        Settings::instance()->init();
        Database::instance()->init();
        addRecipient("first@example.org");
        addRecipient("second@example.org");
    }

    void timerFollowsTheSwitchesAfterReload()
    {
        // The timer is found by object name among the service's children; renaming it in the
        // service breaks this lookup.
        QTimer *timer = ServiceEMail::instance()->findChild<QTimer *>(QStringLiteral("dailyReportTimer"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        writeSetting("email/dailyEnable", false);
        // The timer state is checked straight after this call with no event loop in between, so
        // the reload must switch the timer synchronously.
        ServiceEMail::instance()->onSettingsChanged();
        QVERIFY(!timer->isActive());
        writeSetting("email/dailyEnable", true);
        ServiceEMail::instance()->onSettingsChanged();
        QVERIFY(timer->isActive());
    }

    // Without signals too, a mail that waits for the server takes the
    // settings in force when they are read again, at once, and the mails keep
    // their order.
    void waitingMailsTakeTheSettingsInForce()
    {
        ServiceEMail *service = ServiceEMail::instance();
        // A first retry delay of 60 s is far beyond the 20 s wait below, so the waiting mails can
        // only arrive in time if the settings reload sends them at once.
        service->setRetryDelays({60000}, 3600 * 1000);
        QTimer *retry = service->findChild<QTimer *>(QStringLiteral("mailRetryTimer"));
        QVERIFY(retry);
        // Nothing listens on this port, so the first alarm fails to connect and the service arms
        // its retry timer.
        writeSetting("email/serverPort", SmtpTestServer::unusedPort());
        service->onSettingsChanged();
        service->sendAlarmEMail(QStringLiteral("Mains failure"));
        // Once the retry timer is active, the first attempt has surely failed and the second alarm
        // is queued behind it.
        QTRY_VERIFY_WITH_TIMEOUT(retry->isActive(), 20000);
        service->sendAlarmEMail(QStringLiteral("Battery low"));
        writeSetting("email/serverPort", m_plain.port());
        service->onSettingsChanged();
        // Queued after the port is restored; all three mails must then arrive in the order they
        // were sent.
        service->sendAlarmEMail(QStringLiteral("Mains normal"));

        QTRY_COMPARE_WITH_TIMEOUT(m_plain.mails().size(), 3, 20000);
        QStringList bodies;
        for (const QJsonObject &mail : m_plain.mails()) {
            bodies << QString::fromUtf8(SmtpTestServer::body(mail));
            QCOMPARE(mail.value("subject").toString(), QStringLiteral("UPS Alarm"));
            // The From header is the user name followed directly by the address in angle brackets,
            // with no blank between them.
            QCOMPARE(SmtpTestServer::header(mail, "From"), QStringLiteral("Service<svc@example.org>"));
            const QJsonArray to = mail.value("rcpt_tos").toArray();
            // Both stored recipients, in the order they were inserted, receive each mail.
            QCOMPARE(to.size(), 2);
            QCOMPARE(to.at(0).toString(), QStringLiteral("first@example.org"));
            QCOMPARE(to.at(1).toString(), QStringLiteral("second@example.org"));
        }
        QCOMPARE(bodies, QStringList({"Mains failure" + kSignature, "Battery low" + kSignature,
                                      "Mains normal" + kSignature}));
    }

    void noAlarmMailWhileOff()
    {
        // Forget the mails of the previous test so that the counts below see only this test.
        m_plain.clear();
        writeSetting("email/enable", false);
        ServiceEMail::instance()->onSettingsChanged();
        ServiceEMail::instance()->sendAlarmEMail(QStringLiteral("Mains failure"));
        // Mails go out in order: an alarm mail would come before this one.
        QVERIFY(ServiceEMail::instance()->sendEMailToUsers(QStringLiteral("Marker"), QStringLiteral("after")));
        // The marker is sent after the alarm, so once it has arrived an alarm mail would already
        // have been seen.
        QTRY_COMPARE_WITH_TIMEOUT(m_plain.mails().size(), 1, 20000);
        QCOMPARE(m_plain.mails().first().value("subject").toString(), QStringLiteral("Marker"));
        // One connection in all: the switched-off alarm opened no session of its own.
        QCOMPARE(m_plain.connections(), 1);
    }
};

TOLVANE_TEST_MAIN(TestServiceEMailService)
#include "tst_serviceemail_service.moc"
