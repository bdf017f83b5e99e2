/*
 * Checks the three history table models, which search readings, alarms and self-test results by
 * date range and show them newest first through named roles, and the workbook export that writes a
 * search's rows to an xlsx file. Each test starts from emptied tables, fills them with the insert
 * helpers or fillReadings, runs selectDate, and reads cells back by role number from 256 on.
 * Exports run through saveAs and the model's exportJob, whose finished signal tells whether the
 * file was written. XlsxReader reads the file back. HistoryExport::write is also called directly
 * with a small rowsPerSheet to see the rows go on into further sheets.
 */
#include "alarm/alarm.h"
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "common/xlsxreader.h"
#include "database/database.h"
#include "models/historyexport.h"
#include "models/tablemodelalarm.h"
#include "models/tablemodeldevdata.h"
#include "models/tablemodelselftest.h"
#include "settings/settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Stores one reading through the default connection with bound values. A failed insert marks the
// test failed, and QVERIFY returns only from this helper.
void insertReading(const QString &dateTime, double inputVol, double outputVol, int load, double inputFreq,
                   double battVol, double temperature)
{
    QSqlQuery query;
    query.prepare("insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
                  "values(?, ?, ?, ?, ?, ?, ?)");
    for (const QVariant &v : {QVariant(dateTime), QVariant(inputVol), QVariant(outputVol), QVariant(load),
                              QVariant(inputFreq), QVariant(battVol), QVariant(temperature)})
        query.addBindValue(v);
    QVERIFY(query.exec());
}

void insertAlarm(const QString &dateTime, int code)
{
    QSqlQuery query;
    query.prepare("insert into alarm(dateTime, alarm) values(?, ?)");
    query.addBindValue(dateTime);
    query.addBindValue(code);
    QVERIFY(query.exec());
}

void insertSelfTest(const QString &dateTime, int duration, int count)
{
    QSqlQuery query;
    query.prepare("insert into log_self_test(dateTime, duration, count) values(?, ?, ?)");
    query.addBindValue(dateTime);
    query.addBindValue(duration);
    query.addBindValue(count);
    QVERIFY(query.exec());
}

// Readings made by one statement: `rows` of them from 2021-05-04 00:00:00 on,
// `perSecond` stored in each second; reading i has load i % 101.
bool fillReadings(int rows, int perSecond)
{
    // The recursive count yields i from 0 up, and the bound limit stops it after rows values, so
    // every row goes in with one statement. The integer division i / perSecond picks the second:
    // with perSecond 7, readings 0 to 6 fall in 00:00:00 and readings 7 to 13 in 00:00:01.
    QSqlQuery query;
    query.prepare("with recursive n(i) as (select 0 union all select i + 1 from n limit ?) "
                  "insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
                  "select datetime('2021-05-04 00:00:00', '+' || (i / ?) || ' seconds'), 230, 230, i % 101, 50, "
                  "13.5, 25 from n");
    query.addBindValue(rows);
    query.addBindValue(perSecond);
    return query.exec();
}

int count(const QString &table)
{
    // Gives -1 where the query returns no row, as for a table that does not exist.
    QSqlQuery query("select count(*) from " + table);
    return query.next() ? query.value(0).toInt() : -1;
}

// Reads column 0 only: in these models the roles, not the columns, choose the field.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, 0), role).toString();
    return values;
}

// Exports the model's rows through saveAs and waits for the outcome.
template <class Model>
bool exportTo(Model &model, const QUrl &url)
{
    // The spy is made before saveAs so that a finished signal sent at once is still caught. True
    // needs all three: saveAs accepting the job, finished arriving within 60 s, and its first
    // argument being true.
    QSignalSpy finished(model.exportJob(), &HistoryExportJob::finished);
    return model.saveAs(url) && finished.wait(60000) && finished.first().first().toBool();
}

// The header row the reading export writes, one text per column.
const QStringList kReadingHeaders{"Date", "Input Voltage(V)", "Output Voltage(V)", "UPS Load(%)",
                                  "Input Frequency(Hz)", "Battery voltage(V)", QStringLiteral("Temperature(℃)")};

} // namespace

class TestHistoryModels : public QObject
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
        // Empties the tables so each test counts only its own rows.
        TestSupport::clearTables();
    }

    void roleNames()
    {
        // Roles start at 256 in column order with id first, so 257 is dateTime in every model and
        // 263 is the readings' temperature.
        const QHash<int, QByteArray> devData{{256, "id"},       {257, "dateTime"},  {258, "inputVol"},
                                             {259, "outputVol"}, {260, "load"},     {261, "inputFreq"},
                                             {262, "battVol"},  {263, "temperature"}};
        QCOMPARE(TableModelDevData().roleNames(), devData);
        const QHash<int, QByteArray> alarm{{256, "id"}, {257, "dateTime"}, {258, "alarm"}};
        QCOMPARE(TableModelAlarm().roleNames(), alarm);
        const QHash<int, QByteArray> selfTest{{256, "id"}, {257, "dateTime"}, {258, "duration"}, {259, "count"}};
        QCOMPARE(TableModelSelfTest().roleNames(), selfTest);
    }

    void newModelIsEmptyUntilSearched()
    {
        insertReading("2021-05-04 10:00:00", 230, 230, 30, 50, 13.5, 25);
        TableModelDevData model;
        QCOMPARE(model.rowCount(), 0);
        model.select(); // a refresh before any search still shows nothing
        QCOMPARE(model.rowCount(), 0);
        model.selectDate("2021-05-04", "2021-05-04");
        QCOMPARE(model.rowCount(), 1);
    }

    // A search while the table is unreadable shows nothing; the next search
    // after it is back shows its rows again.
    void failedSearchRecovers()
    {
        insertReading("2021-05-04 10:00:00", 230, 230, 30, 50, 13.5, 25);
        TableModelDevData model;
        // Renaming the table makes the search fail with "no such table", and the test expects that
        // warning.
        QVERIFY(QSqlQuery().exec("alter table device_data rename to device_data_away"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no such table: "));
        model.selectDate("2021-05-04", "2021-05-04");
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(QSqlQuery().exec("alter table device_data_away rename to device_data"));
        model.selectDate("2021-05-04", "2021-05-04");
        QCOMPARE(model.rowCount(), 1);
        // Role 258 is inputVol, shown with one decimal.
        QCOMPARE(model.data(model.index(0, 0), 258).toString(), QStringLiteral("230.0"));
    }

    void readingCells()
    {
        // These values show the rounding: 229.96 becomes 230.0, 13.605 becomes 13.60 with two
        // decimals, and 24.04 becomes 24.0.
        insertReading("2021-05-04 13:02:11", 229.96, 220, 37, 49.95, 13.605, 24.04);
        TableModelDevData model;
        model.selectDate("2021-05-04", "2021-05-04");
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex first = model.index(0, 0);
        QStringList shown;
        for (int role = 257; role <= 263; ++role)
            shown << model.data(first, role).toString();
        QCOMPARE(shown, QStringList({"2021-05-04 13:02:11", "230.0", "220.0", "37", "50.0", "13.60", "24.0"}));
        QCOMPARE(model.data(first, 260).userType(), int(QMetaType::LongLong)); // the load stays a number
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toDouble(), 229.96); // standard roles: stored value
        // Role 264 is past the last field, and a default index has no row: both give an invalid
        // value.
        QVERIFY(!model.data(first, 264).isValid());
        QVERIFY(!model.data(QModelIndex(), 258).isValid());
        // The first argument is the field, which is the role minus 256: 6 is battVol, which gets
        // two decimals, and 4 is load, which is returned unchanged.
        QCOMPARE(TableModelDevData::formatValue(6, 13.6), QVariant("13.60"));
        QCOMPARE(TableModelDevData::formatValue(4, 37), QVariant(37));
    }

    void alarmCells()
    {
        insertAlarm("2021-05-04 10:00:00", Alarm::MainsFault);
        insertAlarm("2021-05-04 10:00:01", 0x10000 + 500);
        insertAlarm("2021-05-04 10:00:02", 0x10000 + 6);
        TableModelAlarm model;
        model.selectDate("2021-05-04", "2021-05-04");
        // Rows come newest first, so the texts run from the last insert back. A code with no text
        // shows an empty string.
        QCOMPARE(column(model, 258), QStringList({"", "Returned from: Input phase sequence error",
                                                  "Input voltage fault"}));
        QCOMPARE(column(model, 257),
                 QStringList({"2021-05-04 10:00:02", "2021-05-04 10:00:01", "2021-05-04 10:00:00"}));
        // Role 259 is past the alarm model's last field.
        QVERIFY(!model.data(model.index(0, 0), 259).isValid());
    }

    void selfTestDuration_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        // Shown as hours, minutes and seconds. The hours are not limited to two digits, as 360000
        // s showing 100:00:00 proves.
        QTest::newRow("under a minute") << 59 << "00:00:59";
        QTest::newRow("each part") << 3661 << "01:01:01";
        QTest::newRow("a hundred hours") << 360000 << "100:00:00";
        QTest::newRow("zero") << 0 << "00:00:00";
    }

    void selfTestDuration()
    {
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        insertSelfTest("2021-05-04 09:00:00", seconds, 3);
        TableModelSelfTest model;
        model.selectDate("2021-05-04", "2021-05-04");
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0), 258).toString(), shown);
        QCOMPARE(model.data(model.index(0, 0), 259).toInt(), 3);
        QCOMPARE(model.data(model.index(0, 0), 257).toString(), QStringLiteral("2021-05-04 09:00:00"));
    }

    void dateRange_data()
    {
        QTest::addColumn<QString>("dateS");
        QTest::addColumn<QString>("dateE");
        QTest::addColumn<QStringList>("times");

        // Each end is a whole day, from 00:00:00 of the start day through 23:59:59 of the end day.
        // A start after the end matches nothing.
        QTest::newRow("one day, both ends in")
            << "2021-05-04" << "2021-05-04"
            << QStringList({"2021-05-04 23:59:59", "2021-05-04 12:00:00", "2021-05-04 00:00:00"});
        QTest::newRow("two days")
            << "2021-05-03" << "2021-05-04"
            << QStringList({"2021-05-04 23:59:59", "2021-05-04 12:00:00", "2021-05-04 00:00:00",
                            "2021-05-03 23:59:59"});
        QTest::newRow("next day") << "2021-05-05" << "2021-05-05" << QStringList({"2021-05-05 00:00:00"});
        QTest::newRow("start after end") << "2021-05-05" << "2021-05-04" << QStringList();
        QTest::newRow("no rows that day") << "2021-05-10" << "2021-05-10" << QStringList();
    }

    void dateRange()
    {
        QFETCH(QString, dateS);
        QFETCH(QString, dateE);
        QFETCH(QStringList, times);
        // Each time goes into all three tables, so the three models must give the same list.
        for (const char *time : {"2021-05-03 23:59:59", "2021-05-04 00:00:00", "2021-05-04 12:00:00",
                                 "2021-05-04 23:59:59", "2021-05-05 00:00:00"}) {
            insertReading(time, 230, 230, 30, 50, 13.5, 25);
            insertAlarm(time, Alarm::MainsFault);
            insertSelfTest(time, 10, 10);
        }
        TableModelDevData devData;
        TableModelAlarm alarm;
        TableModelSelfTest selfTest;
        devData.selectDate(dateS, dateE);
        alarm.selectDate(dateS, dateE);
        selfTest.selectDate(dateS, dateE);
        QCOMPARE(column(devData, 257), times);
        QCOMPARE(column(alarm, 257), times);
        QCOMPARE(column(selfTest, 257), times);
    }

    void badDatesSelectNothing_data()
    {
        QTest::addColumn<QString>("dateS");
        QTest::addColumn<QString>("dateE");
        // Each row has an end that is not a plain yyyy-MM-dd day. The models refuse it with a
        // warning instead of searching.
        QTest::newRow("quote injection") << "2021-05-04') or ('1'='1" << "2021-05-04";
        QTest::newRow("statement injection") << "2021-05-04" << "2021-05-04'); delete from device_data; --";
        QTest::newRow("single-digit month") << "2021-5-4" << "2021-05-04";
        QTest::newRow("no such day") << "2021-02-30" << "2021-05-04";
        QTest::newRow("other order") << "04.05.2021" << "2021-05-04";
        QTest::newRow("date and time") << "2021-05-04 00:00:00" << "2021-05-04";
        QTest::newRow("trailing space") << "2021-05-04" << "2021-05-04 ";
        QTest::newRow("empty") << "" << "";
    }

    void badDatesSelectNothing()
    {
        QFETCH(QString, dateS);
        QFETCH(QString, dateE);
        insertReading("2021-05-04 12:00:00", 230, 230, 30, 50, 13.5, 25);
        insertAlarm("2021-05-04 12:00:00", Alarm::MainsFault);
        TableModelDevData devData;
        // A good search comes first, so the count of 0 afterwards shows that the earlier rows were
        // dropped.
        devData.selectDate("2021-05-04", "2021-05-04");
        QCOMPARE(devData.rowCount(), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^not a date range"));
        devData.selectDate(dateS, dateE);
        QCOMPARE(devData.rowCount(), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^not a date range"));
        TableModelAlarm alarm;
        alarm.selectDate(dateS, dateE);
        QCOMPARE(alarm.rowCount(), 0);
        // The table counts show that no injected statement ran.
        QCOMPARE(count("device_data"), 1);
        QCOMPARE(count("alarm"), 1);
    }

    void readingWorkbook()
    {
        insertReading("2021-05-04 13:02:11", 229.96, 220, 37, 49.95, 13.605, 24.04);
        // -3.96 must show as -4.0, and the load 100 stays a number cell.
        insertReading("2021-05-04 13:03:11", 230.04, 219.99, 100, 50, 13.6, -3.96);
        TableModelDevData model;
        model.selectDate("2021-05-04", "2021-05-04");
        QTemporaryDir dir;
        const QString path = dir.filePath("readings.xlsx");
        QVERIFY(exportTo(model, QUrl::fromLocalFile(path)));

        const XlsxReader::Workbook book = XlsxReader::read(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.rowCount, 3);
        QCOMPARE(book.columnCount, 7);
        QCOMPARE(book.rowValues(0), kReadingHeaders);
        QCOMPARE(book.rowValues(1),
                 QStringList({"2021-05-04 13:03:11", "230.0", "220.0", "100", "50.0", "13.60", "-4.0"}));
        QCOMPARE(book.rowValues(2),
                 QStringList({"2021-05-04 13:02:11", "230.0", "220.0", "37", "50.0", "13.60", "24.0"}));
        // One width for each of the seven columns, each set near 20.
        QCOMPARE(book.widths.keys(), QStringList({"A", "B", "C", "D", "E", "F", "G"}));
        for (double width : book.widths)
            QVERIFY2(width >= 20 && width < 21, qPrintable(QString::number(width)));
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 7; ++col) {
                const XlsxReader::Cell &cell = book.rows[row][col];
                // Every cell is a string cell except the load column below the header, which is
                // numeric.
                QCOMPARE(cell.type, QString(row > 0 && col == 3 ? "n" : "s"));
                QCOMPARE(cell.horizontal, QStringLiteral("center"));
                QCOMPARE(cell.vertical, QStringLiteral("center"));
                QCOMPARE(cell.border, QStringList({"thin", "thin", "thin", "thin"}));
                QCOMPARE(cell.pattern, QStringLiteral("solid"));
                // The header row has its own fill, and every other row is white.
                QCOMPARE(cell.fill, QString(row == 0 ? "C4D79B" : "FFFFFF"));
            }
        }
    }

    void alarmWorkbook()
    {
        insertAlarm("2021-05-04 10:00:00", Alarm::MainsFault);
        insertAlarm("2021-05-04 10:00:01", 0x20000 + 500 + 120);
        insertAlarm("2021-05-04 10:00:02", 0x30000);
        TableModelAlarm model;
        model.selectDate("2021-05-04", "2021-05-04");
        QTemporaryDir dir;
        const QString path = dir.filePath("alarms.xlsx");
        QVERIFY(exportTo(model, QUrl::fromLocalFile(path)));

        const XlsxReader::Workbook book = XlsxReader::read(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.rowCount, 4);
        QCOMPARE(book.columnCount, 2);
        QCOMPARE(book.rowValues(0), QStringList({"Date", "Alarm"}));
        // Newest first: the code inserted last is the first data row.
        QCOMPARE(book.rowValues(1), QStringList({"2021-05-04 10:00:02", ""}));
        QCOMPARE(book.rowValues(2), QStringList({"2021-05-04 10:00:01", "Returned from: Need to check battery"}));
        QCOMPARE(book.rowValues(3), QStringList({"2021-05-04 10:00:00", "Input voltage fault"}));
        QCOMPARE(book.widths.keys(), QStringList({"A", "B"}));
        // Both alarm columns are set near 50 wide.
        for (double width : book.widths)
            QVERIFY2(width >= 50 && width < 51, qPrintable(QString::number(width)));
        // The empty text of an unknown code is still a formatted cell.
        const XlsxReader::Cell &unknown = book.rows[1][1];
        QCOMPARE(unknown.border, QStringList({"thin", "thin", "thin", "thin"}));
        QCOMPARE(unknown.fill, QStringLiteral("FFFFFF"));
        QCOMPARE(book.rows[0][1].fill, QStringLiteral("C4D79B"));
        QCOMPARE(book.rows[2][1].type, QStringLiteral("s"));
    }

    // The model fetches rows in batches as a view scrolls; the export writes
    // every row of the search all the same.
    void exportWritesEveryRow()
    {
        // One transaction for 1200 inserts keeps the fill quick.
        QSqlDatabase::database().transaction();
        const QDateTime start(QDate(2021, 5, 4), QTime(0, 0));
        for (int i = 0; i < 600; ++i) {
            const QString time = start.addSecs(i * 60).toString("yyyy-MM-dd hh:mm:ss");
            // The input voltage rises 0.1 a minute. The newest reading, i = 599 at 09:59, shows
            // 200 + 59.9 = 259.9, and the oldest shows 200.0.
            insertReading(time, 200 + i * 0.1, 230, i % 101, 50, 13.5, 25);
            insertAlarm(time, i % 22);
        }
        QSqlDatabase::database().commit();
        // A reading of the next day lies outside the search, so the export has the header plus 600
        // rows, 601 in all.
        insertReading("2021-05-05 00:00:00", 230, 230, 30, 50, 13.5, 25);

        TableModelDevData devData;
        devData.selectDate("2021-05-04", "2021-05-04");
        QVERIFY(devData.rowCount() < 600); // only the first batch is fetched
        TableModelAlarm alarm;
        alarm.selectDate("2021-05-04", "2021-05-04");

        QTemporaryDir dir;
        QVERIFY(exportTo(devData, QUrl::fromLocalFile(dir.filePath("readings.xlsx"))));
        QVERIFY(exportTo(alarm, QUrl::fromLocalFile(dir.filePath("alarms.xlsx"))));
        const XlsxReader::Workbook readings = XlsxReader::read(dir.filePath("readings.xlsx"));
        QVERIFY2(readings.ok, qPrintable(readings.error));
        QCOMPARE(readings.rowCount, 601);
        QCOMPARE(readings.rows.size(), 601);
        QCOMPARE(readings.rowValues(1).mid(0, 2), QStringList({"2021-05-04 09:59:00", "259.9"}));
        QCOMPARE(readings.rowValues(600).mid(0, 2), QStringList({"2021-05-04 00:00:00", "200.0"}));
        const XlsxReader::Workbook alarms = XlsxReader::read(dir.filePath("alarms.xlsx"));
        QVERIFY2(alarms.ok, qPrintable(alarms.error));
        QCOMPARE(alarms.rowCount, 601);
        QCOMPARE(alarms.rowValues(600), QStringList({"2021-05-04 00:00:00", "Communication lost"}));
    }

    // The rows come in pages as a view scrolls: every row once, newest first,
    // rows of the same second by id, also where a second spans two pages.
    void pagesKeepTheirOrder()
    {
        // 700 readings at 7 a second fill seconds 0 to 99.
        QVERIFY(fillReadings(700, 7)); // 256 is no multiple of 7
        TableModelDevData model;
        model.selectDate("2021-05-04", "2021-05-04");
        // The first page holds 256 rows.
        QCOMPARE(model.rowCount(), 256);
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), 700);
        for (int row = 0; row < 700; ++row) {
            // Row r shows reading 699 - r. Row 0 is reading 699 at second 99 with load 93. Rows
            // 255 and 256, readings 444 and 443, both fall in second 63, so the page edge cuts
            // through one second.
            const int reading = 699 - row;
            QCOMPARE(model.data(model.index(row, 0), 260).toInt(), reading % 101);
            QCOMPARE(model.data(model.index(row, 0), 257).toString(),
                     QDateTime(QDate(2021, 5, 4), QTime(0, 0)).addSecs(reading / 7).toString("yyyy-MM-dd hh:mm:ss"));
        }
        // Row 700 is past the last row.
        QVERIFY(!model.data(model.index(700, 0), 257).isValid());
    }

    // Between the user's actions a searched model holds no lock: another
    // connection that will not wait for the database stores its rows.
    void searchedModelsLeaveDatabaseToWriters()
    {
        // Every table has more than one page of rows, so each model still has a fetch pending.
        QVERIFY(fillReadings(1000, 1));
        for (int i = 0; i < 300; ++i) {
            insertAlarm("2021-05-04 10:00:00", Alarm::MainsFault);
            insertSelfTest("2021-05-04 10:00:00", 10, 10);
        }
        TableModelDevData devData;
        TableModelAlarm alarm;
        TableModelSelfTest selfTest;
        devData.selectDate("2021-05-04", "2021-05-04");
        devData.fetchMore(); // scrolled down a page
        alarm.selectDate("2021-05-04", "2021-05-04");
        selfTest.selectDate("2021-05-04", "2021-05-04");
        QVERIFY(devData.canFetchMore() && alarm.canFetchMore() && selfTest.canFetchMore());

        // A second connection to the same file with a busy timeout of 0 fails at once if any model
        // still holds a lock.
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "writer");
        writer.setDatabaseName(QSqlDatabase::database().databaseName());
        writer.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(writer.open());
        {
            QSqlQuery insert(writer);
            QVERIFY2(insert.exec("insert into alarm(alarm) values(1)"), qPrintable(insert.lastError().text()));
        }
        writer.close();
        // The handle is dropped before removeDatabase, which Qt expects for a connection no longer
        // in use.
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase("writer");
        devData.fetchMore(); // the pages go on after the write
        // Three pages of 256: the first from selectDate and two from fetchMore.
        QCOMPARE(devData.rowCount(), 768);
    }

    // A sheet holds rowsPerSheet rows below its header; the rows after them
    // go on in further sheets, each with the header, and a full last sheet
    // has no empty one after it.
    void exportContinuesOnFurtherSheets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("sheetRows");
        // With rowsPerSheet 3, each count includes the header. 0 rows give a header-only sheet, 4
        // rows give sheets of 4 and 2, and 6 rows fill two sheets with no empty third one.
        QTest::newRow("none") << 0 << QList<int>{1};
        QTest::newRow("one sheet full") << 3 << QList<int>{4};
        QTest::newRow("one more") << 4 << QList<int>{4, 2};
        QTest::newRow("two sheets full") << 6 << QList<int>{4, 4};
        QTest::newRow("three sheets") << 7 << QList<int>{4, 4, 2};
    }

    void exportContinuesOnFurtherSheets()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, sheetRows);
        QVERIFY(fillReadings(rows, 1));
        QTemporaryDir dir;
        HistoryExport::Request request;
        request.path = dir.filePath("readings.xlsx");
        request.databaseName = QSqlDatabase::database().databaseName();
        request.table = "device_data";
        request.range.setDates("2021-05-04", "2021-05-04");
        request.headers = QStringList{"Date", "In", "Out", "Load"};
        request.columnWidth = 20;
        // Only fields up to 4 are written, matching the four headers. Column 3 holds the load that
        // is read back below.
        request.writeCell = [](WorkbookFile &book, int row, int column, int field, const QVariant &value,
                               WorkbookFile::Format format) {
            if (field <= 4)
                book.writeValue(row, column, value, format);
        };
        request.rowsPerSheet = 3;
        HistoryExport::Progress progress;
        QVERIFY(HistoryExport::write(request, progress));
        // Both counters end at the number of rows searched.
        QCOMPARE(progress.total.load(), qint64(rows));
        QCOMPARE(progress.written.load(), qint64(rows));

        const QJsonArray sheets = XlsxReader::sheets(request.path);
        QCOMPARE(sheets.size(), sheetRows.size());
        // With 7 rows, sheet 1 holds readings 6 to 4, sheet 2 holds 3 to 1 and sheet 3 holds 0.
        // Each step takes the sheet's data rows away, so reading ends at -1 once every reading is
        // seen.
        int reading = rows - 1; // newest first
        for (int sheet = 0; sheet < sheets.size(); ++sheet) {
            const QJsonObject info = sheets.at(sheet).toObject();
            QCOMPARE(info.value("name").toString(), QString("Sheet%1").arg(sheet + 1));
            QCOMPARE(info.value("rows").toInt(), sheetRows.at(sheet));
            const QJsonArray head = info.value("head").toArray();
            QCOMPARE(head.at(0).toArray().toVariantList(), QVariantList({"Date", "In", "Out", "Load"}));
            if (sheetRows.at(sheet) == 1)
                continue;
            QCOMPARE(head.at(1).toArray().at(3).toInt(), reading % 101);
            reading -= sheetRows.at(sheet) - 1;
            QCOMPARE(info.value("last").toArray().at(3).toInt(), (reading + 1) % 101);
        }
        QCOMPARE(reading, -1);
    }

    // One export at a time: a second one is refused while the first runs,
    // which still writes every row.
    void secondExportIsRefused()
    {
        // 20000 readings, enough that the first export is still running when the second is asked
        // for.
        QVERIFY(fillReadings(20000, 1));
        TableModelDevData model;
        model.selectDate("2021-05-04", "2021-05-05");
        QTemporaryDir dir;
        QSignalSpy finished(model.exportJob(), &HistoryExportJob::finished);
        QSignalSpy running(model.exportJob(), &HistoryExportJob::runningChanged);
        QVERIFY(model.saveAs(QUrl::fromLocalFile(dir.filePath("first.xlsx"))));
        QVERIFY(model.exportJob()->isRunning());
        // runningChanged fires once when the export starts and once when it ends.
        QCOMPARE(running.count(), 1);
        QVERIFY(!model.saveAs(QUrl::fromLocalFile(dir.filePath("second.xlsx"))));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!model.exportJob()->isRunning());
        QCOMPARE(running.count(), 2);
        QCOMPARE(model.exportJob()->progress(), 100);
        QVERIFY(!QFile::exists(dir.filePath("second.xlsx")));
        const QJsonArray sheets = XlsxReader::sheets(dir.filePath("first.xlsx"));
        QCOMPARE(sheets.size(), 1);
        // The header plus all 20000 readings in one sheet.
        QCOMPARE(sheets.at(0).toObject().value("rows").toInt(), 20001);
    }

    // When the program ends during an export, or the model goes away with its
    // page, the export stops: the file at the path stays as it was and nothing
    // is left beside it.
    void exportStopsAtTheEnd_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("the program quits") << true;
        QTest::newRow("the model goes away") << false;
    }

    void exportStopsAtTheEnd()
    {
        QFETCH(bool, quit);
        // 300000 readings at one a second span about three and a half days, all inside the
        // searched range.
        QVERIFY(fillReadings(300000, 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("readings.xlsx");
        {
            // A file already at the path, which must survive the stopped export.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier export");
        }
        auto model = std::make_unique<TableModelDevData>();
        model->selectDate("2021-05-04", "2021-05-10");
        QSignalSpy finished(model->exportJob(), &HistoryExportJob::finished);
        QVERIFY(model->saveAs(QUrl::fromLocalFile(path)));
        // Waits until the export has made progress, so it is stopped partway through.
        QTRY_VERIFY(model->exportJob()->progress() > 0);
        if (quit) {
            QSignalSpy running(model->exportJob(), &HistoryExportJob::runningChanged);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            qApp->exec(); // ends with aboutToQuit
            QVERIFY(!model->exportJob()->isRunning());
            QCOMPARE(running.count(), 1);
            QCoreApplication::processEvents();
            // A stopped export sends no finished signal.
            QCOMPARE(finished.count(), 0);
        }
        // Destroying the model stops the export in the second case, and also ends the first case.
        model.reset();
        // Nothing written beside the earlier file, not even a hidden one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"readings.xlsx"}));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("an earlier export"));
    }

    void emptySearchGivesHeaderOnly()
    {
        TableModelDevData model;
        QTemporaryDir dir;
        const QString path = dir.filePath("readings.xlsx");
        QVERIFY(exportTo(model, QUrl::fromLocalFile(path))); // never searched
        XlsxReader::Workbook book = XlsxReader::read(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.rowCount, 1);
        QCOMPARE(book.rowValues(0), kReadingHeaders);

        // An earlier export at the path is replaced.
        insertReading("2021-05-04 12:00:00", 230, 230, 30, 50, 13.5, 25);
        model.selectDate("2021-05-04", "2021-05-04");
        QVERIFY(exportTo(model, QUrl::fromLocalFile(path)));
        QCOMPARE(XlsxReader::read(path).rowCount, 2);
        model.selectDate("2021-05-06", "2021-05-06");
        QVERIFY(exportTo(model, QUrl::fromLocalFile(path)));
        book = XlsxReader::read(path);
        QCOMPARE(book.rowCount, 1);
        // All seven widths and the header fill are there even with no rows.
        QCOMPARE(book.widths.size(), 7);
        QCOMPARE(book.rows[0][6].fill, QStringLiteral("C4D79B"));
    }

    void exportPaths()
    {
        QTemporaryDir dir;
        TableModelAlarm model;
        // The %20 in the URL must become a space in the local file name.
        QVERIFY(exportTo(model, QUrl(QUrl::fromLocalFile(dir.path()).toString() + "/with%20space.xlsx")));
        QVERIFY(QFile::exists(dir.filePath("with space.xlsx")));
    }

    void failedExport_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("missing folder") << "missing/readings.xlsx";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("not a local file") << "http://example.org/readings.xlsx";
    }

    void failedExport()
    {
        QFETCH(QString, url);
        insertReading("2021-05-04 12:00:00", 230, 230, 30, 50, 13.5, 25);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // The http row stays a URL, and the other rows become local paths in the temporary folder.
        const QUrl target = url.startsWith("http") ? QUrl(url) : QUrl::fromLocalFile(dir.filePath(url));
        TableModelDevData model;
        model.selectDate("2021-05-04", "2021-05-04");
        // Each failure is expected to come with a warning naming the workbook or the non-local
        // URL.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(Workbook|not a local file)"));
        QVERIFY(!exportTo(model, target));
        // No file appears beside the folder, and the folder stays empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"folder"}));
        QVERIFY(QDir(dir.filePath("folder")).isEmpty());
    }
};

TOLVANE_TEST_MAIN(TestHistoryModels)
#include "tst_historymodels.moc"
