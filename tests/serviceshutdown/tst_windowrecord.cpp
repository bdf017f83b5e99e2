/*
 * Checks WindowRecord::save, which writes a JSON object that maps each window class to the titles
 * of its visible windows. Windows are taken from a private Xvfb display or, while a FakeWindowList
 * exists, from that list. The server starts once for the whole test run. Each test points DISPLAY
 * at it and deletes the previous record. Other cases cover a write into a missing folder and a
 * full disk, where the old record must survive and the failures are logged once. The remaining
 * rows check how cut shortens text without splitting a UTF-16 surrogate pair.
 */
#include "common/fakeplatform.h"
#include "common/filesizelimit.h"
#include "common/testsupport.h"
#include "common/x11testwindows.h"
#include "common/xvfbserver.h"
#include "serviceshutdown/windowrecord.h"
#include "common/scriptfile.h"

#include <QJsonDocument>
#include <QJsonObject>

using Props = X11TestWindows::Props;

namespace {

// Only class and WM_NAME are set; the other fields keep their defaults, and only the hidden
// windows below change mapped.
Props window(const QByteArray &className, const QString &title)
{
    Props props;
    props.className = className;
    props.wmName = title;
    return props;
}

} // namespace

// The closed-windows record, from the windows on a private Xvfb display.
class TestWindowRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Started once for all tests; every X window test depends on it.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }
    void init()
    {
        // Set again before every test because the "no display" row unsets it.
        qputenv("DISPLAY", m_server.display().toLatin1());
        TestSupport::createDataFolders();
        QFile::remove(recordPath());
    }

    void recordsVisibleTitledWindowsByClass()
    {
        X11TestWindows x(m_server.display());
        QVERIFY(x.isConnected());
        // Made bottom to top; the list runs from the top down.
        x.create(window("Zed", "z title"));
        x.create(window("beta", "dup"));
        x.create(window("beta", "dup"));
        x.create(window("beta", "quote \" back \\ tab\t"));
        // 300 characters are cut to the 255 of TitleLimit.
        x.create(window("Alpha", QString(300, QLatin1Char('T'))));
        // The 200-byte class name comes out at 127 characters.
        x.create(window(QByteArray(200, 'K'), "long class"));
        // The class bytes are read as Latin-1 and written as UTF-8, giving "Ün" followed by "ï";
        // the title is already UTF-8.
        x.create(window("\xdcn\xef", QString::fromUtf8("\xc3\xbc title")));
        Props smile;
        smile.className = "Alpha";
        // This window has only a _NET_WM_NAME and is still recorded under that title.
        smile.netWmName = QString::fromUtf8("\xf0\x9f\x98\x80 smile");
        x.create(smile);
        Props hidden = window("Alpha", "hidden");
        // Unmapped, untitled and classless windows all stay out of the record.
        hidden.mapped = false;
        x.create(hidden);
        Props untitled;
        untitled.className = "Empty";
        x.create(untitled);
        Props classless;
        classless.wmName = "classless";
        x.create(classless);

        QVERIFY(WindowRecord::save(recordPath()));
        const QByteArray expected = "{\n"
                                    "    \"Alpha\": [\n"
                                    "        \"\xf0\x9f\x98\x80 smile\",\n"
                                    "        \"" + QByteArray(255, 'T') + "\"\n"
                                    "    ],\n"
                                    "    \"" + QByteArray(127, 'K') + "\": [\n"
                                    "        \"long class\"\n"
                                    "    ],\n"
                                    "    \"Zed\": [\n"
                                    "        \"z title\"\n"
                                    "    ],\n"
                                    "    \"beta\": [\n"
                                    "        \"quote \\\" back \\\\ tab\\t\",\n"
                                    "        \"dup\",\n"
                                    "        \"dup\"\n"
                                    "    ],\n"
                                    "    \"\xc3\x9cn\xc3\xaf\": [\n"
                                    "        \"\xc3\xbc title\"\n"
                                    "    ]\n"
                                    "}\n";
        const QByteArray written = readWhole(recordPath());
        QCOMPARE(written, expected);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(written, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Parsing the written text gives back the quote, backslash and tab unchanged.
        QCOMPARE(parsed.object().value("beta").toArray().at(0).toString(), QString("quote \" back \\ tab\t"));
    }

    void emptyRecord_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("no windows") << true;
        QTest::newRow("no display") << false;
    }
    void emptyRecord()
    {
        QFETCH(bool, display);
        // Without DISPLAY, save still succeeds and writes an empty object; in the other row, the
        // only window present is unmapped.
        if (!display)
            qunsetenv("DISPLAY");
        X11TestWindows x(m_server.display());
        Props hidden = window("Hidden", "hidden");
        hidden.mapped = false;
        x.create(hidden);
        QVERIFY(WindowRecord::save(recordPath()));
        QCOMPARE(readWhole(recordPath()), QByteArray("{\n}\n"));
    }

    void replacesAnOlderLongerRecord()
    {
        QFile old(recordPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is 10000 bytes long; the comparison shows that none of it remains after the
        // shorter write.
        old.write(QByteArray(10000, 'x'));
        old.close();
        FakeWindowList windows;
        windows.windows = {{"App", "one"}};
        QVERIFY(WindowRecord::save(recordPath()));
        QCOMPARE(readWhole(recordPath()), QByteArray("{\n    \"App\": [\n        \"one\"\n    ]\n}\n"));
    }

    void unwritablePlaceIsLogged()
    {
        FakeWindowList windows;
        windows.windows = {{"App", "one"}};
        // The missing folder is not created, so the write must fail.
        const QString path = TestSupport::dataRoot() + "/missing/shutdown.log";
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Writing the record of the open windows failed: .*/missing/shutdown.log: "));
        QVERIFY(!WindowRecord::save(path));
        QVERIFY(!QFile::exists(path));
    }

    // A full disk: the record cannot be written, and the one before stays
    // whole. The first failure is logged, the next one not, and the first
    // record written again says so.
    void fullDiskKeepsTheOldRecord()
    {
        FakeWindowList windows;
        windows.windows = {{"App", "one"}};
        QVERIFY(WindowRecord::save(recordPath()));
        const QByteArray before = readWhole(recordPath());
        windows.windows = {{"App", "one"}, {"Other", "a longer title than the record before had"}};
        {
            // Caps file size at the old record's length, so the longer record fails with "File too
            // large" until this scope ends.
            FileSizeLimit full(before.size());
            // Only the first failure's message is expected; it says that further failures go
            // unlogged, and the second save adds nothing.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Writing the record of the open windows failed: "
                                                                  ".*/shutdown.log: File too large \\(further"));
            QVERIFY(!WindowRecord::save(recordPath()));
            QVERIFY(!WindowRecord::save(recordPath()));
        }
        QCOMPARE(readWhole(recordPath()), before);
        // The failed writes leave no temporary or backup file, hidden or not, beside the record.
        QCOMPARE(QDir(TestSupport::dataRoot() + "/data").entryList({"*shutdown*"}, QDir::Files | QDir::Hidden),
                 QStringList({"shutdown.log"}));
        // The two failed saves above are counted in the message.
        QTest::ignoreMessage(QtInfoMsg, "Writing the record of the open windows works again, after 2 failed attempt(s)");
        QVERIFY(WindowRecord::save(recordPath()));
        QVERIFY(readWhole(recordPath()).contains("a longer title"));
    }

    void cutKeepsSurrogatePairsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
        const QString a254(254, QLatin1Char('a'));
        QTest::newRow("short") << "abc" << "abc";
        QTest::newRow("exactly the limit") << QString(255, QLatin1Char('a')) << QString(255, QLatin1Char('a'));
        // 254 letters plus a surrogate pair make 256 UTF-16 units; cutting at 255 would split the
        // pair, so the whole pair is dropped.
        QTest::newRow("pair across the limit") << a254 + smile << a254;
        // 253 letters plus the pair fill exactly 255 units, so the pair stays and only "b" is cut.
        QTest::newRow("pair before the limit") << a254.left(253) + smile + "b" << a254.left(253) + smile;
    }
    void cutKeepsSurrogatePairsWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(WindowRecord::cut(text, WindowRecord::TitleLimit), kept);
    }

private:
    // The record lives in the data folder under the test data root, which init() makes.
    static QString recordPath() { return TestSupport::dataRoot() + "/data/shutdown.log"; }
    XvfbServer m_server;
};

TOLVANE_TEST_MAIN(TestWindowRecord)
#include "tst_windowrecord.moc"
