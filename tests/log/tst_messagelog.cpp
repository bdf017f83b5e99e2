/*
 * Checks the program's message handler, which turns each Qt message into a stamped line in a daily
 * file under the data root. The tests cover the line format per level, category names, appending
 * to an earlier file of the same day, notices on standard error while the file cannot be written,
 * and whole lines from many threads. The handler is installed once for the whole run. Before each
 * test, init removes the day's file, so the file that readLog returns holds only that test's
 * lines. StandardErrorCapture sends standard error into a pipe so that the notices can be compared
 * as text.
 */
#include "common/filesizelimit.h"
#include "common/testsupport.h"
#include "log/logcategories.h"
#include "log/messagelog.h"
#include "settings/settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The day's file: the log folder under the data root plus today's date, as in 2021-05-04.txt.
QString todaysLog()
{
    return TestSupport::dataRoot() + "/log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt";
}

QByteArray readLog()
{
    QFile file(todaysLog());
    // A missing or unreadable file reads as empty, so the checks on its content fail rather than
    // this helper.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Standard error goes into a pipe while the capture lives (a pipe, as no
// file size limit applies to it).
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        // Flushes what stdio still holds before descriptor 2 changes, so text written earlier does
        // not end up in the pipe.
        std::fflush(stderr);
        // Non-blocking, so text() can drain the pipe and stop once it is empty instead of waiting.
        // If the pipe cannot be made, standard error stays as it was.
        if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        // Keeps the real standard error for the destructor, then points descriptor 2 at the pipe's
        // writing end.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_pipe[1], STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        // Flushes the text written during the capture into the pipe before the real standard error
        // comes back.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    // Everything written so far.
    QByteArray text()
    {
        // Reads until read gives 0, or -1 on an empty non-blocking pipe. The text is added to
        // m_text, so each call returns everything since construction and the caller can take only
        // the newer part with mid.
        std::fflush(stderr);
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_pipe[0], buffer, sizeof buffer)) > 0)
            m_text.append(buffer, int(got));
        return m_text;
    }

private:
    // -1 marks a descriptor that is not open.
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
    QByteArray m_text;
};

} // namespace

class TestMessageLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Takes out the handler already in place so cleanupTestCase can put it back. The program's
        // own handler then serves every test.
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
        // With no file at the start, line counts and startsWith checks see only this test's lines.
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
        // Every line ends in CR before the LF. A message with an LF inside is split only at that
        // LF, so its second part has no stamp or level, and only the last part gets the CR.
        const QStringList expected = {"Debug: d 1\r", "Information: i\r", "Warning: w\r", "Critical: c\r",
                                      "Debug: two", "lines\r"};
        for (int i = 0; i < expected.size(); ++i) {
            QString line = QString::fromUtf8(lines.at(i));
            // Index 5 is the continuation line, which has no stamp.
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
        // Filter rules hold for the whole process, so they are cleared again before the checks and
        // later tests still get debug lines.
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
        // A file from an earlier run of the same day: the handler adds after it and does not
        // replace it.
        file.write("earlier run\r\n");
        file.close();
        qInfo("later run");
        const QByteArray text = readLog();
        QVERIFY(text.startsWith("earlier run\r\n"));
        QVERIFY(text.endsWith("] Information: later run\r\n"));
    }

    // A log that cannot take lines (its folder gone, a full disk) drops them;
    // standard error tells when that starts, once, and when lines go in again,
    // with how many were lost. The program goes on working.
    void unwritableLogIsToldOnStandardError_data()
    {
        QTest::addColumn<bool>("folderGone");  // else: the disk is full
        QTest::newRow("log folder removed") << true;
        QTest::newRow("full disk") << false;
    }
    void unwritableLogIsToldOnStandardError()
    {
        QFETCH(bool, folderGone);
        qInfo("before");
        // The capture starts after "before" has been written, so the day's file exists and its
        // size can be read.
        StandardErrorCapture errors;
        {
            // For the full disk the limit is the file's present size, so not one more byte fits.
            // The limit ends with this block, before the log is made writable again.
            FileSizeLimit full(folderGone ? -1 : QFileInfo(todaysLog()).size());
            if (folderGone)
                QVERIFY(QDir(TestSupport::dataRoot() + "/log").removeRecursively());
            for (int i = 0; i < 3; ++i)
                qWarning("nowhere to go");
        }
        const QByteArray failing = errors.text();
        // Three failed messages give one notice, not three.
        QCOMPARE(failing.count("cannot be written"), 1);
        QVERIFY2(failing.startsWith("The daily log " + QFile::encodeName(todaysLog()) + " cannot be written: "),
                 failing.constData());

        // Makes the log folder again so the next message can be written.
        TestSupport::createDataFolders();
        qInfo("after");
        // Compares only the text after the failure notice. The 3 are the three warnings written
        // while the log could not take them.
        QCOMPARE(errors.text().mid(failing.size()),
                 "The daily log " + QFile::encodeName(todaysLog()) + " is written again; 3 message(s) were dropped\n");
        QVERIFY(readLog().endsWith("] Information: after\r\n"));
        QVERIFY(!readLog().contains("nowhere to go"));
    }

    void threadsNeverMixLines()
    {
        // 8 threads of 200 lines give 1600 lines. A line mixed with another would not match the
        // whole pattern, and a lost line would lower the count.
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
            // The text after the stamp is different for each thread and line, so 1600 distinct
            // entries show that none was doubled.
            seen.insert(line.section("] ", 1));
        }
        QCOMPARE(seen.size(), kThreads * kLines);
    }

private:
    // The handler found before this test case, put back at its end.
    QtMessageHandler m_previous = nullptr;
};

TOLVANE_TEST_MAIN(TestMessageLog)
#include "tst_messagelog.moc"
