#include "common/testsupport.h"
#include "log/logcategories.h"
#include "log/messagelog.h"
#include "settings/settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QThread>

namespace {

QString todaysLog()
{
    return TestSupport::dataRoot() + "/log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt";
}

QByteArray readLog()
{
    QFile file(todaysLog());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMessageLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_previous = qInstallMessageHandler(nullptr);
        installMessageHandler();
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(m_previous);
    }
    void init()
    {
        TestSupport::createDataFolders();
        QFile::remove(todaysLog());
    }

    void lineFormatPerLevel()
    {
        qDebug("d %d", 1);
        qInfo("i");
        qWarning("w");
        qCritical("c");
        qDebug("two\nlines");
        const QByteArray text = readLog();
        const QRegularExpression stamp("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] ");
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 7);  // six lines and the empty rest after the last LF
        const QStringList expected = {"Debug: d 1\r", "Information: i\r", "Warning: w\r", "Critical: c\r",
                                      "Debug: two", "lines\r"};
        for (int i = 0; i < expected.size(); ++i) {
            QString line = QString::fromUtf8(lines.at(i));
            if (i != 5) {
                QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
                line.remove(stamp);
            }
            QCOMPARE(line, expected.at(i));
        }
        QVERIFY(text.endsWith("lines\r\n"));
    }

    // A component's lines carry its category's name after the level; the
    // logging rules switch its debug lines off and on again.
    void componentLinesNameTheirCategory()
    {
        qCWarning(lcDevComm, "port gone");
        qCDebug(lcDevComm, "shown");
        QLoggingCategory::setFilterRules(QStringLiteral("DevComm.debug=false"));
        qCDebug(lcDevComm, "hidden");
        qCInfo(lcDevComm, "still shown");
        QLoggingCategory::setFilterRules(QString());
        const QByteArray text = readLog();
        QVERIFY2(text.contains("] Warning: DevComm: port gone\r\n"), text.constData());
        QVERIFY(text.contains("] Debug: DevComm: shown\r\n"));
        QVERIFY(!text.contains("hidden"));
        QVERIFY(text.contains("] Information: DevComm: still shown\r\n"));
    }

    void appendsToTheDaysFile()
    {
        QFile file(todaysLog());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier run\r\n");
        file.close();
        qInfo("later run");
        const QByteArray text = readLog();
        QVERIFY(text.startsWith("earlier run\r\n"));
        QVERIFY(text.endsWith("] Information: later run\r\n"));
    }

    void missingLogFolderDropsMessages()
    {
        QVERIFY(QDir(TestSupport::dataRoot() + "/log").removeRecursively());
        for (int i = 0; i < 3; ++i)
            qWarning("nowhere to go");
        QVERIFY(!QDir(TestSupport::dataRoot() + "/log").exists());
    }

    void threadsNeverMixLines()
    {
        constexpr int kThreads = 8;
        constexpr int kLines = 200;
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads << QThread::create([t] {
                for (int i = 0; i < kLines; ++i)
                    qDebug("thread %d line %d %s", t, i, "payload-payload-payload-payload-payload");
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        const QList<QByteArray> lines = readLog().split('\n');
        QCOMPARE(lines.size(), kThreads * kLines + 1);
        const QRegularExpression whole("^\\[[^\\]]+\\] Debug: thread \\d line \\d+ (payload-){4}payload\\r$");
        QSet<QString> seen;
        for (int i = 0; i < lines.size() - 1; ++i) {
            const QString line = QString::fromUtf8(lines.at(i));
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
            seen.insert(line.section("] ", 1));
        }
        QCOMPARE(seen.size(), kThreads * kLines);
    }

private:
    QtMessageHandler m_previous = nullptr;
};

TOLVANE_TEST_MAIN(TestMessageLog)
#include "tst_messagelog.moc"
