// Runs tests/qmlhistory/tst_*.qml against the history documents with stored
// data behind them. The context property "historyData" lets a test put rows
// into the database of its data root, write the files the pages read
// (self-test samples, the closed-windows record), read exported workbooks,
// write to the database from another process and run the UPS link on the
// simulator. As in the interface runner, any warning of the QML engine fails
// the run.

#include "common/qmltestmain.h"
#include "common/testsupport.h"
#include "common/xlsxreader.h"
#include "database/database.h"
#include "devcomm/linkfixture.h"
#include "qmlregistration/qmlregistration.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QProcess>
#include <QQmlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>


namespace {

bool execWith(const QString &statement, const QVariantList &values)
{
    QSqlQuery query;
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    qWarning("history test data: %s", qPrintable(statement));
    return false;
}

// Sample file of the self-test that started at dateTime ("yyyy-MM-dd hh:mm:ss").
QString selfTestFile(const QString &dateTime)
{
    const QLocale english(QLocale::English);
    const QDateTime start = english.toDateTime(dateTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return TestSupport::dataRoot() + QStringLiteral("/data/self_test/")
           + english.toString(start, QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

class HistoryData : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void clearTables() { TestSupport::clearTables(); }

    Q_INVOKABLE bool insertReading(const QString &dateTime, double inputVol, double outputVol, int load,
                                   double inputFreq, double battVol, double temperature)
    {
        return execWith(QStringLiteral("insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, "
                                       "battVol, temperature) values(?, ?, ?, ?, ?, ?, ?)"),
                        {dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature});
    }

    // `count` readings, one a second from firstDay ("yyyy-MM-dd") 00:00:00 on,
    // made by one statement. Reading i has inputVol 200 + (i mod 400) / 10 and
    // load i mod 101; outputVol 230, inputFreq 50, battVol 13.5, temperature 25.
    Q_INVOKABLE bool fillReadings(const QString &firstDay, int count)
    {
        return execWith(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n limit ?) "
                                       "insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, "
                                       "battVol, temperature) select datetime(?, '+' || i || ' seconds'), "
                                       "200 + (i % 400) / 10.0, 230, i % 101, 50, 13.5, 25 from n"),
                        {count, firstDay + QStringLiteral(" 00:00:00")});
    }

    Q_INVOKABLE bool insertSelfTest(const QString &dateTime, int duration, int count)
    {
        return execWith(QStringLiteral("insert into log_self_test(dateTime, duration, count) values(?, ?, ?)"),
                        {dateTime, duration, count});
    }

    Q_INVOKABLE bool writeSelfTestFile(const QString &dateTime, const QString &content)
    {
        return writeFile(selfTestFile(dateTime), content.toUtf8());
    }

    Q_INVOKABLE bool removeSelfTestFile(const QString &dateTime) { return QFile::remove(selfTestFile(dateTime)); }

    // The closed-windows record; an empty text removes it.
    Q_INVOKABLE bool writeClosedRecord(const QString &content)
    {
        const QString path = TestSupport::dataRoot() + QStringLiteral("/data/shutdown.log");
        if (content.isEmpty())
            return !QFile::exists(path) || QFile::remove(path);
        return writeFile(path, content.toUtf8());
    }

    // A file URL in a folder of this run's own, as a save dialog returns it.
    Q_INVOKABLE QUrl exportUrl(const QString &name) const { return QUrl::fromLocalFile(m_exportDir.filePath(name)); }

    // The cells of the first sheet as text, row by row; empty when unreadable.
    Q_INVOKABLE QVariantList readWorkbook(const QUrl &url) const
    {
        const XlsxReader::Workbook book = XlsxReader::read(url.toLocalFile());
        if (!book.ok)
            qWarning("history test data: cannot read %s: %s", qPrintable(url.toLocalFile()), qPrintable(book.error));
        QVariantList rows;
        for (int row = 0; row < book.rows.size(); ++row)
            rows << book.rowValues(row);
        return rows;
    }

    // Each worksheet of a large workbook at a glance (XlsxReader::sheets).
    Q_INVOKABLE QVariantList workbookSheets(const QUrl &url) const
    {
        return XlsxReader::sheets(url.toLocalFile()).toVariantList();
    }

    // Another program stores a reading, as the service does: a process of its
    // own on the database file, which waits at most a second for the database.
    // An empty text when the row was stored, else the error it got.
    Q_INVOKABLE QString otherProgramInsert() const
    {
        static const char script[] =
            "import sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1], timeout=1.0, isolation_level=None)\n"
            "db.execute('insert into device_data(inputVol, outputVol, load, inputFreq, battVol, temperature) '\n"
            "           'values(230, 230, 30, 50, 13.5, 25)')\n";
        QProcess writer;
        writer.start(QStringLiteral(TOLVANE_PYTHON),
                     {QStringLiteral("-c"), QLatin1String(script), QSqlDatabase::database().databaseName()});
        if (!writer.waitForFinished(30000))
            return QStringLiteral("the writer did not end");
        const QString error = QString::fromLocal8Bit(writer.readAllStandardError()).trimmed();
        if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
            return error.isEmpty() ? QStringLiteral("the writer failed") : error.section(QLatin1Char('\n'), -1);
        return QString();
    }

    // The UPS link on the simulator's serial line, saving a reading a second.
    Q_INVOKABLE bool startLink() { return m_link.setUp(1) && m_link.reopen() && m_link.waitOnline(); }
    Q_INVOKABLE void stopLink()
    {
        if (m_link.dev)
            m_link.dev->openDevice(DevComm::COM, m_link.none);
    }
    // Status queries the link has sent so far.
    Q_INVOKABLE int linkPolls() const { return m_link.ups.commands().count("Q1"); }
    // Readings stored today.
    Q_INVOKABLE int readingsToday() const
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("select count(*) from device_data where dateTime >= ?"));
        query.addBindValue(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

private:
    QTemporaryDir m_exportDir;
    LinkFixture m_link;
};

class HistorySetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QmlTestMain::prepareObjects();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlTestMain::countWarnings(engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("historyData"), &m_data);
        context->setContextProperty(QStringLiteral("window"), QVariant::fromValue<QObject *>(nullptr));
    }

private:
    HistoryData m_data;
};

TOLVANE_QML_TEST_MAIN(HistorySetup, "qmlhistory", TOLVANE_QML_HISTORY_TESTS)

#include "tst_qmlhistory.moc"
