/*
 * Runs the daily report end to end through ServiceEMail against a local SMTP test server. The
 * service's clock is replaced by a lambda returning s_now, so each tick sets the time and then
 * calls the timer slot directly. initTestCase writes the mail settings to the config file before
 * Settings and Database are initialised. The test functions run in order on shared state:
 * recipients, the record file and which day was last reported carry from one to the next. Mails
 * come back from the server as JSON objects, and their attachment is decoded and parsed with
 * XlsxReader.
 */
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "common/xlsxreader.h"
#include "database/database.h"
#include "serviceemail/dailyreport.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The time the service's clock returns. tick and checkStartedJustBeforeTheSetTime overwrite it,
// and the lambda set in initTestCase reads it on every call.
QDateTime s_now = QDateTime::fromString("2021-05-05 08:00:00", "yyyy-MM-dd hh:mm:ss");

ServiceEMail *service()
{
    return ServiceEMail::instance();
}

// One tick of the daily report's check at the given local time.
void tick(const QString &when)
{
    // The format needs milliseconds. An unparsable string fails the check and returns before the
    // service is ticked.
    s_now = QDateTime::fromString(when, "yyyy-MM-dd hh:mm:ss.zzz");
    QVERIFY2(s_now.isValid(), qPrintable(when));
    // Calls the slot directly, so no real timer is waited on and each tick happens exactly at
    // s_now.
    service()->onTimerTimeout();
}

// The service build cannot write settings: change the file as the desktop program would.
void writeSetting(const QString &key, const QVariant &value)
{
    QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
    // sync writes the file at once, so the next Settings::init or onSettingsChanged reads the new
    // value.
    file.setValue(key, value);
    file.sync();
}

void setRecipients(const QStringList &users)
{
    // Every row is removed first, so an empty list leaves the service with no recipients.
    QSqlQuery().exec("delete from email_user");
    for (const QString &user : users) {
        QSqlQuery query;
        query.prepare("insert into email_user(user) values(?)");
        query.addBindValue(user);
        QVERIFY(query.exec());
    }
}

// Frequency 50.04 and temperature 25 are fixed and appear in the workbook as "50.0" and "25.0".
void insertReading(const QString &dateTime, double inputVol, int load, double battVol)
{
    QSqlQuery query;
    query.prepare("insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
                  "values(?, ?, 220, ?, 50.04, ?, 25)");
    query.addBindValue(dateTime);
    query.addBindValue(inputVol);
    query.addBindValue(load);
    query.addBindValue(battVol);
    QVERIFY(query.exec());
}

QString recordPath()
{
    // The path where the service writes the workbook, under the test data root. The tests check
    // that it exists and compare it with the attachment.
    return DailyReport::workbookPath(TestSupport::dataRoot());
}

const QStringList kHeaders{"Date", "Input Voltage(V)", "Output Voltage(V)", "UPS Load(%)",
                           "Input Frequency(Hz)", "Battery voltage(V)", QStringLiteral("Temperature(℃)")};

} // namespace

class TestDailyReportMail : public QObject
{
    Q_OBJECT
private:
    // Records each mail received and the number of connections. Tests after the first clear it
    // before they tick.
    SmtpTestServer m_smtp;

    // The workbook attached to a mail, read back.
    XlsxReader::Workbook attachedWorkbook(const QJsonObject &mail, QByteArray *bytes)
    {
        const QJsonArray attachments = mail.value("attachments").toArray();
        if (attachments.size() != 1)
            return {};
        const QJsonObject attachment = attachments.first().toObject();
        if (attachment.value("filename").toString() != "record.xlsx"
            || attachment.value("content_type").toString() != "application/octet-stream")
            return {};
        *bytes = QByteArray::fromBase64(attachment.value("data").toString().toLatin1());
        QTemporaryDir dir;
        QFile file(dir.filePath("attached.xlsx"));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(*bytes);
        file.close();
        return XlsxReader::read(file.fileName());
    }

    // No further mail arrives: a mail sent now goes out after any report that
    // the ticks so far have queued, so once it has arrived, the count holds.
    // Mails share sessions: no more connections than mails, none for nothing.
    void expectNoMoreMails(int count)
    {
        QVERIFY(service()->sendEMailToUsers(QStringLiteral("Marker"), QStringLiteral("after the ticks")));
        // count + 1 includes the marker mail. The 20-second wait covers the service sending in the
        // background.
        QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), count + 1, 20000);
        // The marker arriving last shows that no report came after it.
        QCOMPARE(m_smtp.mails().last().value("subject").toString(), QStringLiteral("Marker"));
        QVERIFY(m_smtp.connections() <= count + 1);
    }

private slots:
    void initTestCase()
    {
        // The server must be listening before its port is written into the settings below.
        m_smtp.start();
        QVERIFY(m_smtp.waitReady());
        TestSupport::createDataFolders();
        writeSetting("email/enable", true);
        writeSetting("email/dailyEnable", true);
        writeSetting("email/dailyTime", "12:00:00");
        writeSetting("email/serverAddr", "127.0.0.1");
        writeSetting("email/serverPort", m_smtp.port());
        writeSetting("email/userName", "Service");
        writeSetting("email/userAddr", "svc@example.org");
        // Settings and Database are initialised only after all settings are written, so both see
        // the test configuration.
        Settings::instance()->init();
        Database::instance()->init();
        QSqlQuery().exec("pragma synchronous = off");
        // From here on the service takes its time only from s_now.
        service()->setClock([] { return s_now; });
        setRecipients({"first@example.org", "second@example.org"});
    }

    // Yesterday's readings, whole day, in stored order; the set second is
    // skipped by the ticks and the report still goes out, once.
    void reportOfYesterday()
    {
        insertReading("2021-05-03 23:59:59", 231, 1, 13.1);   // the day before
        insertReading("2021-05-04 00:00:00", 229.96, 37, 13.605);
        insertReading("2021-05-04 12:00:00", 220, 0, 13.6);
        insertReading("2021-05-04 23:59:59", 230.04, 100, 12.996);
        insertReading("2021-05-05 00:00:00", 232, 2, 13.2);   // today
        insertReading("2021-05-05 11:59:00", 233, 3, 13.3);

        // Both ticks come before the set time of 12:00:00, so no workbook exists yet, as the check
        // below shows.
        tick("2021-05-05 11:59:58.950");
        tick("2021-05-05 11:59:59.950");
        QVERIFY(!QFile::exists(recordPath()));
        // The first tick past the set time. It reports yesterday, 2021-05-04. The three later
        // ticks that day send nothing more.
        tick("2021-05-05 12:00:01.020");
        tick("2021-05-05 12:00:02.020");
        tick("2021-05-05 12:00:03.020");
        tick("2021-05-05 18:00:00.000");

        QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), 1, 20000);
        expectNoMoreMails(1);
        const QJsonObject mail = m_smtp.mails().first();
        QCOMPARE(mail.value("subject").toString(), QStringLiteral("Daily Report"));
        QCOMPARE(SmtpTestServer::body(mail), QByteArray("UPS daily report.\r\n\t\t\t\tFrom Wendra"));
        QCOMPARE(SmtpTestServer::header(mail, "From"), QStringLiteral("Service<svc@example.org>"));
        // Both recipients are in one mail, in the order they were inserted.
        const QJsonArray to = mail.value("rcpt_tos").toArray();
        QCOMPARE(to.size(), 2);
        QCOMPARE(to.at(0).toString(), QStringLiteral("first@example.org"));
        QCOMPARE(to.at(1).toString(), QStringLiteral("second@example.org"));

        QByteArray bytes;
        const XlsxReader::Workbook book = attachedWorkbook(mail, &bytes);
        QVERIFY2(book.ok, qPrintable(book.error));
        QFile record(recordPath());
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The attached bytes match the workbook left on disk.
        QCOMPARE(record.readAll(), bytes);
        // The header plus the three readings of the 4th. The row before midnight and today's two
        // rows are not included.
        QCOMPARE(book.rowCount, 4);
        QCOMPARE(book.rowValues(0), kHeaders);
        QCOMPARE(book.rowValues(1), QStringList({"2021-05-04 00:00:00", "230.0", "220.0", "37", "50.0", "13.60", "25.0"}));
        QCOMPARE(book.rowValues(2), QStringList({"2021-05-04 12:00:00", "220.0", "220.0", "0", "50.0", "13.60", "25.0"}));
        QCOMPARE(book.rowValues(3), QStringList({"2021-05-04 23:59:59", "230.0", "220.0", "100", "50.0", "13.00", "25.0"}));
        // Load is stored as a number and input voltage as text, as in the workbook tests.
        QCOMPARE(book.rows[1][3].type, QStringLiteral("n"));
        QCOMPARE(book.rows[1][1].type, QStringLiteral("s"));
        QCOMPARE(book.rows[2][0].horizontal, QStringLiteral("center"));
        QCOMPARE(book.widths.size(), 7);
    }

    // The next day's report, sent from the tick in the set second, replaces
    // the workbook; more ticks that day send nothing.
    void nextDay()
    {
        m_smtp.clear();
        tick("2021-05-06 11:59:59.900");
        // 12:00:00.900 falls in the set second and reports the 5th. The 23:00 tick sends nothing
        // more.
        tick("2021-05-06 12:00:00.900");
        tick("2021-05-06 12:00:01.900");
        tick("2021-05-06 23:00:00.000");
        QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), 1, 20000);
        expectNoMoreMails(1);
        QByteArray bytes;
        const XlsxReader::Workbook book = attachedWorkbook(m_smtp.mails().first(), &bytes);
        QVERIFY2(book.ok, qPrintable(book.error));
        // The header plus the 5th's two readings, 00:00:00 and 11:59:00.
        QCOMPARE(book.rowCount, 3);
        QCOMPARE(book.rowValues(1).first(), QStringLiteral("2021-05-05 00:00:00"));
        QCOMPARE(book.rowValues(2).first(), QStringLiteral("2021-05-05 11:59:00"));
    }

    // Without recipients nothing is written and no connection is made.
    void noRecipients()
    {
        m_smtp.clear();
        setRecipients({});
        // The workbook from nextDay is removed, so the check below shows that this day wrote none.
        QVERIFY(QFile::remove(recordPath()));
        tick("2021-05-07 11:59:59.500");
        tick("2021-05-07 12:00:00.500");
        QVERIFY(!QFile::exists(recordPath()));
        // Recipients are restored before the marker is sent. expectNoMoreMails(0) then allows only
        // the marker and at most one connection.
        setRecipients({"first@example.org", "second@example.org"});
        expectNoMoreMails(0);
    }

    // A workbook that cannot be written sends nothing, rather than an old file.
    void failedWorkbookSendsNothing()
    {
        m_smtp.clear();
        // A folder at the workbook's path makes the write fail.
        QVERIFY(QDir().mkpath(recordPath())); // a folder stands where the workbook goes
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Workbook .*record.xlsx not written"));
        // The warning names the 7th, the day before the tick date, the day whose report is not
        // sent.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^the daily report of 2021-05-07 is not sent"));
        tick("2021-05-08 11:59:59.500");
        tick("2021-05-08 12:00:00.500");
        expectNoMoreMails(0);
        QVERIFY(QDir(recordPath()).isEmpty());
        // No hidden file starting with ".record.xlsx." is left next to the path.
        QVERIFY(QFileInfo(recordPath()).dir().entryList(QStringList{".record.xlsx.*"}, QDir::Files | QDir::Hidden).isEmpty());
        // The folder is removed so later ticks can write the workbook again.
        QVERIFY(QDir().rmdir(recordPath()));
    }

    // The check starts in the second before the set time: its first tick,
    // in the set second, sends the report.
    void checkStartedJustBeforeTheSetTime()
    {
        m_smtp.clear();
        // Disabling and then calling onSettingsChanged stops the check before it is started again.
        writeSetting("email/dailyEnable", false);
        service()->onSettingsChanged();
        // The time is set to 11:59:59.300 before re-enabling, so the check starts in the second
        // before the set time.
        s_now = QDateTime::fromString("2021-05-09 11:59:59.300", "yyyy-MM-dd hh:mm:ss.zzz");
        writeSetting("email/dailyEnable", true);
        service()->onSettingsChanged();
        // The first tick, in the set second, sends the 8th's report. The next tick sends nothing.
        tick("2021-05-09 12:00:00.300");
        tick("2021-05-09 12:00:01.300");
        QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), 1, 20000);
        expectNoMoreMails(1);
        QCOMPARE(m_smtp.mails().first().value("subject").toString(), QStringLiteral("Daily Report"));
    }
};

TOLVANE_TEST_MAIN(TestDailyReportMail)
#include "tst_dailyreport_mail.moc"
