// Runs tests/qmlhistory/tst_*.qml against the history documents with stored
// data behind them. The context property "historyData" lets a test put rows
// into the database of its data root, write the files the pages read
// (self-test samples, the closed-windows record) and read exported workbooks.
// As in the interface runner, any warning of the QML engine fails the run.

#include "common/qmltestmain.h"
#include "common/testsupport.h"
#include "common/xlsxreader.h"
#include "database/database.h"
#include "qmlregistration/qmlregistration.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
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

private:
    QTemporaryDir m_exportDir;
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
