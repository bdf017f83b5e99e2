// The core that both programs bring up alike, in the service build, against
// a real SMTP server: the scheduler is made on the open database, an alarm
// that enters the list is mailed, and what another program saved meanwhile is
// taken in again.
#include "common/smtptestserver.h"
#include "common/testsupport.h"

#include "alarm/alarm.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/servicescheduletask.h"
#include "startup/startup.h"

#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString configPath()
{
    return TestSupport::dataRoot() + QStringLiteral("/cfg/config.cfg");
}

// Changes the settings file as the desktop program would, through a file of
// its own: nothing of this process learns of it until the file is read again.
void rewriteSettings(const QString &from, const QString &to)
{
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY2(text.contains(from), qPrintable(text));
    text.replace(from, to);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

bool execute(const QString &statement)
{
    QSqlQuery query;
    return query.exec(statement);
}

} // namespace

class TestStartupCore : public QObject
{
    Q_OBJECT

    SmtpTestServer m_before;
    SmtpTestServer m_after;

private slots:
    void initTestCase()
    {
        m_before.start();
        m_after.start();
        QVERIFY(m_before.waitReady());
        QVERIFY(m_after.waitReady());
        TestSupport::createDataFolders();
        QSettings file(configPath(), QSettings::IniFormat);
        file.setValue("email/enable", true);
        file.setValue("email/serverAddr", "127.0.0.1");
        file.setValue("email/serverPort", m_before.port());
        file.setValue("email/userName", "Before");
        file.setValue("email/userAddr", "ups@example.org");
        file.sync();
    }

    // The settings and the database come first: the scheduler's task list
    // reads the database when it is made. Alarms are mailed from then on.
    void startBringsTheCoreUpInOrder()
    {
        bool databaseReady = false;
        int made = 0;
        Startup::startCore([&] {
            ++made;
            const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            databaseReady = db.isOpen() && db.tables().contains(QStringLiteral("schedule_task"));
            return ServiceScheduleTask::instance();
        });
        QCOMPARE(made, 1);
        QVERIFY(databaseReady);
        // Missing keys were written with their defaults.
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value("ups/saveCycle").toInt(), 60);

        QVERIFY(execute(QStringLiteral("insert into email_user(user) values('operator@example.org')")));
        QVERIFY(Alarm::instance()->addAlarm(Alarm::MainsFault));
        QTRY_COMPARE_WITH_TIMEOUT(m_before.mails().size(), 1, 20000);
        const QJsonObject mail = m_before.mails().first();
        QCOMPARE(mail.value("subject").toString(), QStringLiteral("UPS Alarm"));
        QCOMPARE(SmtpTestServer::header(mail, "From"), QStringLiteral("Before<ups@example.org>"));
        Alarm::instance()->delAlarm(Alarm::MainsFault);
    }

    // Another program saved other mail settings and a task: the reload takes
    // in both.
    void reloadTakesInWhatAnotherProgramSaved()
    {
        ServiceScheduleTask *scheduler = ServiceScheduleTask::instance();
        const int tasks = scheduler->model()->rowCount();
        QVERIFY(execute(QStringLiteral("insert into schedule_task(cycle, time, action, enable) "
                                       "values(1, '03:00:00', 0, 1)")));
        rewriteSettings(QStringLiteral("serverPort=%1").arg(m_before.port()),
                        QStringLiteral("serverPort=%1").arg(m_after.port()));
        rewriteSettings(QStringLiteral("userName=Before"), QStringLiteral("userName=After the other program"));

        Startup::reloadCore(*scheduler);
        QCOMPARE(scheduler->model()->rowCount(), tasks + 1);
        m_before.clear();
        QVERIFY(Alarm::instance()->addAlarm(Alarm::BattVolLow));
        QTRY_COMPARE_WITH_TIMEOUT(m_after.mails().size(), 1, 20000);
        QCOMPARE(SmtpTestServer::header(m_after.mails().first(), "From"),
                 QStringLiteral("After the other program<ups@example.org>"));
        QCOMPARE(m_before.mails().size(), 0);
    }
};

TOLVANE_TEST_MAIN(TestStartupCore)
#include "tst_startupcore.moc"
