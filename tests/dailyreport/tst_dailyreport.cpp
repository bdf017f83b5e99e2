/*
 * Tests the two parts of the daily report: the Trigger, which decides from clock ticks which day's
 * report is due, and build, which writes one day's device_data rows to an xlsx workbook and
 * returns its bytes. The data root is opened once, and the tables are cleared before each test
 * function, so readings inserted by one test never reach another. trigger feeds each row's ticks
 * through start and due and compares the tick indexes and days that come back. The workbook tests
 * read the written file back through XlsxReader and check its rows, cell types, alignment, borders
 * and column widths, and that a failed write leaves the path as it was.
 */
#include "common/dataroot.h"
#include "common/filesizelimit.h"
#include "common/testsupport.h"
#include "common/xlsxreader.h"
#include "database/database.h"
#include "serviceemail/dailyreport.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

void insertReading(const QString &dateTime, double inputVol, int load, double battVol)
{
    QSqlQuery query;
    query.prepare("insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
                  "values(?, ?, 220, ?, 49.95, ?, 24.96)");
    query.addBindValue(dateTime);
    query.addBindValue(inputVol);
    query.addBindValue(load);
    query.addBindValue(battVol);
    QVERIFY(query.exec());
}

// The seven column titles in order, expected as row 0 of every built workbook, one for each column
// A to G.
const QStringList kHeaders{"Date", "Input Voltage(V)", "Output Voltage(V)", "UPS Load(%)",
                           "Input Frequency(Hz)", "Battery voltage(V)", QStringLiteral("Temperature(℃)")};

} // namespace

class TestDailyReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        QSqlQuery().exec("pragma synchronous = off"); // no disk flush per inserted row
    }

    void init()
    {
        // Runs before every test function, so the expected row counts only see the readings that
        // function inserts.
        TestSupport::clearTables();
    }

    // Ticks as "yyyy-MM-dd hh:mm:ss.zzz" ("start ..." starts the check then);
    // `fired` lists the ticks at which the report is due, with the day whose
    // set time passed.
    void trigger_data()
    {
        QTest::addColumn<QString>("dailyTime");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("fired");

        // 12:00:00.900 is the first tick at or past the set time, so index 1 fires for that day,
        // and the tick a second later fires nothing.
        QTest::newRow("tick in the set second")
            << "12:00:00" << QStringList({"2021-05-04 11:59:59.900", "2021-05-04 12:00:00.900", "2021-05-04 12:00:01.900"})
            << QStringList({"1 2021-05-04"});
        // A tick at exactly 12:00:00.000 counts as reaching the set time.
        QTest::newRow("tick on the set time exactly")
            << "12:00:00" << QStringList({"2021-05-04 11:59:59.000", "2021-05-04 12:00:00.000", "2021-05-04 12:00:01.000"})
            << QStringList({"1 2021-05-04"});
        // No tick lands in the set second, yet the first tick past it (index 1) still fires, and
        // only once.
        QTest::newRow("set second skipped")
            << "12:00:00" << QStringList({"2021-05-04 11:59:59.950", "2021-05-04 12:00:01.020", "2021-05-04 12:00:02.020"})
            << QStringList({"1 2021-05-04"});
        // Even seven minutes late, the first tick after the set time fires for that day.
        QTest::newRow("event loop busy for minutes")
            << "12:00:00" << QStringList({"2021-05-04 11:58:00.000", "2021-05-04 12:07:30.000", "2021-05-04 12:07:31.000"})
            << QStringList({"1 2021-05-04"});
        // After the 4th fires at index 1, the 18:00 tick and the next morning's tick before noon
        // fire nothing. 12:00:01.500 on the 5th (index 4) fires for the 5th.
        QTest::newRow("one report per day")
            << "12:00:00"
            << QStringList({"2021-05-04 11:59:59.500", "2021-05-04 12:00:00.500", "2021-05-04 18:00:00.000",
                            "2021-05-05 11:59:59.500", "2021-05-05 12:00:01.500", "2021-05-05 12:00:02.500"})
            << QStringList({"1 2021-05-04", "4 2021-05-05"});
        // With no earlier tick, ticks already past the set time on the 4th report nothing for the
        // 4th. The 5th fires at index 3 on reaching 12:00:00.000.
        QTest::newRow("check started after the set time")
            << "12:00:00"
            << QStringList({"2021-05-04 15:00:00.000", "2021-05-04 15:00:01.000", "2021-05-05 11:59:59.000",
                            "2021-05-05 12:00:00.000"})
            << QStringList({"3 2021-05-05"});
        // The tick at 00:00:00.100 on the 5th (index 1) reports the 4th, the day whose 23:59:59
        // was passed, not the tick's own date.
        QTest::newRow("set time just before midnight, tick after it")
            << "23:59:59"
            << QStringList({"2021-05-04 23:59:58.600", "2021-05-05 00:00:00.100", "2021-05-05 23:59:58.900",
                            "2021-05-05 23:59:59.900"})
            << QStringList({"1 2021-05-04", "3 2021-05-05"});
        // No tick falls between 01:59:59.500 and 03:00:00.500, and 02:30 lies in that gap, so the
        // later tick fires for that day.
        QTest::newRow("set time skipped by the clock")
            << "02:30:00" << QStringList({"2021-03-28 01:59:59.500", "2021-03-28 03:00:00.500"}) << QStringList({"1 2021-03-28"});
        // From index 3 the ticks go back to 02:00 and pass 02:30 again. The day was already
        // reported, so nothing more fires.
        QTest::newRow("set time passed twice")
            << "02:30:00"
            << QStringList({"2021-10-31 02:29:59.500", "2021-10-31 02:30:00.500", "2021-10-31 02:59:59.500",
                            "2021-10-31 02:00:00.500", "2021-10-31 02:29:59.500", "2021-10-31 02:30:00.500"})
            << QStringList({"1 2021-10-31"});
        // Going back to 11:00 and passing noon again at 12:00:05 does not report the 4th a second
        // time.
        QTest::newRow("clock set back past the set time")
            << "12:00:00"
            << QStringList({"2021-05-04 11:59:59.000", "2021-05-04 12:00:01.000", "2021-05-04 11:00:00.000",
                            "2021-05-04 12:00:05.000"})
            << QStringList({"1 2021-05-04"});
        // A start tick is not checked itself but keeps its index, so the first real tick
        // (12:00:00.300) is index 1 and fires.
        QTest::newRow("check started in the second before the set time")
            << "12:00:00" << QStringList({"start 2021-05-04 11:59:59.300", "2021-05-04 12:00:00.300",
                                          "2021-05-04 12:00:01.300"})
            << QStringList({"1 2021-05-04"});
        // A start at 12:00:00.100 is already past the set time, so that day is never reported by
        // the following tick.
        QTest::newRow("check started in the set second")
            << "12:00:00" << QStringList({"start 2021-05-04 12:00:00.100", "2021-05-04 12:00:01.100"})
            << QStringList();
        // The restart at 12:00:30 comes after the set time. The ticks before noon do not carry
        // over, so nothing fires.
        QTest::newRow("check stopped over the set time, started again")
            << "12:00:00"
            << QStringList({"2021-05-04 11:59:58.500", "2021-05-04 11:59:59.500", "start 2021-05-04 12:00:30.000",
                            "2021-05-04 12:00:31.000"})
            << QStringList();
        // "25:00:00" gives an invalid QTime, and no tick over two days fires.
        QTest::newRow("invalid set time")
            << "25:00:00" << QStringList({"2021-05-04 00:00:00.000", "2021-05-04 23:59:59.000", "2021-05-05 01:00:00.000"})
            << QStringList();
    }

    void trigger()
    {
        QFETCH(QString, dailyTime);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, fired);
        // An hour of 25 makes fromString return an invalid QTime, which the last data row relies
        // on.
        const QTime time = QTime::fromString(dailyTime, "hh:mm:ss");
        DailyReport::Trigger trigger;
        QStringList due;
        for (int i = 0; i < ticks.size(); ++i) {
            QString tick = ticks.at(i);
            // remove changes only the local copy, so ticks.at(i) still shows the full text in the
            // failure message.
            const bool start = tick.startsWith("start ");
            const QDateTime now = QDateTime::fromString(tick.remove("start "), "yyyy-MM-dd hh:mm:ss.zzz");
            QVERIFY2(now.isValid(), qPrintable(ticks.at(i)));
            // A start tick resets the check at that time and is never passed to due, but the loop
            // index still counts it.
            if (start) {
                trigger.start(now);
                continue;
            }
            // due returns an invalid QDate when nothing is due, and otherwise the day whose set
            // time was passed.
            const QDate day = trigger.due(now, time);
            if (day.isValid())
                due << QString::number(i) + ' ' + day.toString("yyyy-MM-dd");
        }
        QCOMPARE(due, fired);
    }

    void workbookHoldsOneDay()
    {
        // Yesterday's first and last second are in; the days around it are not.
        insertReading("2021-05-03 23:59:59", 231, 1, 13.1);
        // 229.96 is expected as "230.0" and 13.605 as "13.60": voltages keep one decimal and
        // battery voltage keeps two.
        insertReading("2021-05-04 00:00:00", 229.96, 37, 13.605);
        insertReading("2021-05-04 12:00:00", 220, 0, 13.6);
        // 230.04 rounds to "230.0" and 12.996 to "13.00". Being the day's last second, it must
        // still be in.
        insertReading("2021-05-04 23:59:59", 230.04, 100, 12.996);
        insertReading("2021-05-05 00:00:00", 232, 2, 13.2);

        QTemporaryDir dir;
        const QString path = dir.filePath("record.xlsx");
        QByteArray contents;
        // build returns true on success and fills contents with the bytes it wrote, which the next
        // lines compare with the file.
        QVERIFY(DailyReport::build(path, QDate(2021, 5, 4), &contents));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);

        const XlsxReader::Workbook book = XlsxReader::read(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 1);
        // Four rows: the header plus the three readings of the 4th. The rows of the 3rd and 5th
        // are left out.
        QCOMPARE(book.rowCount, 4);
        QCOMPARE(book.columnCount, 7);
        QCOMPARE(book.rowValues(0), kHeaders);
        QCOMPARE(book.rowValues(1), QStringList({"2021-05-04 00:00:00", "230.0", "220.0", "37", "50.0", "13.60", "25.0"}));
        QCOMPARE(book.rowValues(2), QStringList({"2021-05-04 12:00:00", "220.0", "220.0", "0", "50.0", "13.60", "25.0"}));
        QCOMPARE(book.rowValues(3), QStringList({"2021-05-04 23:59:59", "230.0", "220.0", "100", "50.0", "13.00", "25.0"}));
        QCOMPARE(book.widths.keys(), QStringList({"A", "B", "C", "D", "E", "F", "G"}));
        // Every one of the seven columns is expected to be at least 20 and under 21 wide.
        for (double width : book.widths)
            QVERIFY2(width >= 20 && width < 21, qPrintable(QString::number(width)));
        for (int row = 0; row < book.rows.size(); ++row) {
            for (int col = 0; col < 7; ++col) {
                const XlsxReader::Cell &cell = book.rows[row][col];
                // Only the UPS Load data cells (column index 3 below the header) are numbers. The
                // header and all other values are strings.
                QCOMPARE(cell.type, QString(row > 0 && col == 3 ? "n" : "s"));
                QCOMPARE(cell.horizontal, QStringLiteral("center"));
                QCOMPARE(cell.vertical, QStringLiteral("center"));
                QCOMPARE(cell.pattern, QString());
                // Each of the four border sides is empty, and so is the fill pattern above.
                QCOMPARE(cell.border, QStringList({"", "", "", ""}));
            }
        }
    }

    void dayWithoutReadings()
    {
        // The only reading is on the 5th, so the 4th has none.
        insertReading("2021-05-05 00:00:00", 232, 2, 13.2);
        QTemporaryDir dir;
        const QString path = dir.filePath("record.xlsx");
        QByteArray contents;
        QVERIFY(DailyReport::build(path, QDate(2021, 5, 4), &contents));
        const XlsxReader::Workbook book = XlsxReader::read(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        // build still succeeds with no readings and writes the header row alone.
        QCOMPARE(book.rowCount, 1);
        QCOMPARE(book.rowValues(0), kHeaders);
    }

    // A workbook that cannot be written leaves what stood at the path as it
    // was, and nothing beside it.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk");  // else a folder stands where the workbook goes
        QTest::newRow("a folder in the way") << false;
        QTest::newRow("full disk") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, fullDisk);
        insertReading("2021-05-04 12:00:00", 220, 0, 13.6);
        QTemporaryDir dir;
        const QString path = dir.filePath("record.xlsx");
        // Full-disk case: an old file with known text sits at the path. In the other case a folder
        // named like the workbook blocks it.
        if (fullDisk) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("yesterday's report");
        } else {
            QVERIFY(QDir(dir.path()).mkdir("record.xlsx"));
        }
        // Set to a non-empty value so the check below shows that a failed build empties it.
        QByteArray contents = "stale";
        // The warning must appear. An expected message that never comes fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Workbook .*record.xlsx not written"));
        {
            // 1024 bytes in the full-disk case. The inner block holds the limit only around the
            // build call, so the old file can be read back afterwards.
            FileSizeLimit full(fullDisk ? 1024 : -1);
            QVERIFY(!DailyReport::build(path, QDate(2021, 5, 4), &contents));
        }
        QVERIFY(contents.isEmpty());
        // Hidden entries are listed too, so any file left beside the path, hidden or not, would
        // show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"record.xlsx"}));
        if (fullDisk) {
            // The old report's text must come back byte for byte.
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("yesterday's report"));
        }
    }
};

TOLVANE_TEST_MAIN(TestDailyReport)
#include "tst_dailyreport.moc"
