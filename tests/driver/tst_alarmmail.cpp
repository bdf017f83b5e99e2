#include "alarm/alarm.h"
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "driver/megatec/megatec.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QSignalSpy>
#include <QSqlQuery>

// A mains failure seen in a status reply travels through the alarm list and
// the mail service to a real SMTP server, once, also when the link is lost
// and comes back while it lasts.
class TestAlarmMail : public QObject
{
    Q_OBJECT
    SmtpTestServer m_server;
    QStringList m_handed; // texts the alarm list handed to the mail service

    static QByteArray q1(const QByteArray &status)
    {
        return "(230.1 229.8 230.0 025 50.0 2.25 35.0 " + status + "\r";
    }
    static bool answerStatus(Megatec &m, const QByteArray &status)
    {
        for (int i = 0; i < 16; ++i)
            if (m.nextCommand() == "Q1\r")
                return m.recvData(q1(status));
        return false;
    }

private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        Settings *settings = Settings::instance();
        settings->init();
        Database::instance()->init();
        m_server.start();
        QVERIFY(m_server.waitReady());
        settings->setSettings(Settings::EMailEnable, true);
        settings->setSettings(Settings::EMailServerAddress, QStringLiteral("127.0.0.1"));
        settings->setSettings(Settings::EMailServerPort, m_server.port());
        settings->setSettings(Settings::EMailSenderName, QStringLiteral("UPS room"));
        settings->setSettings(Settings::EMailSenderAddress, QStringLiteral("ups@example.org"));
        ServiceEMail::instance()->onSettingsChanged();
        // As the programs wire it when they start.
        Alarm::instance()->setMailSink([this](const QString &text) {
            m_handed << text;
            ServiceEMail::instance()->sendAlarmEMail(text);
        });
        QVERIFY(QSqlQuery().exec(QStringLiteral("insert into email_user(user) values('admin@example.org')")));
    }

    void mainsFailureIsMailed()
    {
        Megatec megatec;
        QVERIFY(answerStatus(megatec, "00000000"));
        QVERIFY(answerStatus(megatec, "10000000"));

        QTRY_COMPARE_WITH_TIMEOUT(m_server.mails().size(), 1, 20000);
        const QJsonObject mail = m_server.mails().first();
        QVERIFY2(SmtpTestServer::body(mail).contains("Input voltage fault"), SmtpTestServer::body(mail).constData());
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));

        QSqlQuery rows(QStringLiteral("select alarm from alarm"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), int(Alarm::MainsFault));

        // A garbled status reply changes nothing: no clearing event, and no
        // text handed to the mail service (the hand-over is synchronous).
        QVERIFY(!megatec.recvData(q1("1000x000")));
        QCOMPARE(m_handed, QStringList{"Input voltage fault"});
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));

        // The link is lost and back with the mains still failed: no second
        // mail. The next mail is the mains return.
        megatec.reset();
        QVERIFY(answerStatus(megatec, "10000000"));
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));
        QVERIFY(answerStatus(megatec, "00000000"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.mails().size(), 2, 20000);
        QCOMPARE(m_handed, (QStringList{"Input voltage fault", "Input voltage returns to normal"}));
        const QByteArray second = SmtpTestServer::body(m_server.mails().at(1));
        QVERIFY2(second.contains("Input voltage returns to normal"), second.constData());
    }
};

TOLVANE_TEST_MAIN(TestAlarmMail)
#include "tst_alarmmail.moc"
