/*
 * Tests SelfTestLogReader, which maps a self-test's start time to a file under data/self_test
 * named by its digits and reads that file's comma-separated lines into "time", "load" and
 * "battCap" string lists. It also tests TableModelSelfTest's selectLog, which shows a chosen row's
 * curves. initTestCase adds two tests to log_self_test once. init deletes and recreates the sample
 * folder before each case, so each case sees only the file it writes itself. Reader cases start
 * from kEarlierCurves: a failed read must return false and leave them as they were, while a
 * successful one replaces all three lists.
 */
#include "common/dataroot.h"
#include "common/strayfile.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "models/selftestlogreader.h"
#include "models/tablemodelselftest.h"
#include "settings/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>

class TestSelfTestLogReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void samples_data();
    void samples();
    void missingFileKeepsCurves();
    void oversizedFileIsRefused_data();
    void oversizedFileIsRefused();
    void strayFileIsRefusedAtOnce_data();
    void strayFileIsRefusedAtOnce();
    void invalidDateTimeOpensNoFile_data();
    void invalidDateTimeOpensNoFile();
    void modelSelectLog();

private:
    QString sampleDir() const;
};

namespace {

// The start time of the newer of the two tests; its file is 20210504130211.txt.
const char kStart[] = "2021-05-04 13:02:11";

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The start time of the newest test in the history table, as the model shows it.
QString newestTestStart()
{
    QSqlQuery query;
    // Newest first, so the first row is the latest test. A failed query or no row gives an empty
    // string.
    if (!query.exec(QStringLiteral("select dateTime from log_self_test order by dateTime desc")) || !query.next())
        return QString();
    return query.value(0).toString();
}

// Stands for the curves the page showed before. Their values differ from every sample file, so a
// check can tell whether a read replaced them.
const QVariantMap kEarlierCurves = {
    {"time", QStringList{"0"}}, {"load", QStringList{"20"}}, {"battCap", QStringList{"88"}}};

} // namespace

void TestSelfTestLogReader::initTestCase()
{
    TestSupport::openDataRoot();
    QSqlQuery insert;
    // No case writes a file for the 09:00:00 test. kStart is the test whose file the cases write.
    QVERIFY(insert.exec(QStringLiteral("insert into log_self_test(dateTime, duration, count) "
                                       "values('2021-05-04 09:00:00', 10, 10), ('%1', 12, 3)")
                            .arg(QLatin1String(kStart))));
}

void TestSelfTestLogReader::init()
{
    // Removing and then creating the folder gives each case an empty one, whatever the case before
    // left there.
    QDir(sampleDir()).removeRecursively();
    QVERIFY(QDir().mkpath(sampleDir()));
}

QString TestSelfTestLogReader::sampleDir() const
{
    return Settings::instance()->dataPath() + QStringLiteral("/data/self_test");
}

void TestSelfTestLogReader::samples_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("time");
    QTest::addColumn<QStringList>("load");
    QTest::addColumn<QStringList>("battCap");

    // Each sample line is "time,load,battCap".
    QTest::newRow("two samples") << QByteArray("0,35,100\n1,35,99\n") << QStringList{"0", "1"}
                                 << QStringList{"35", "35"} << QStringList{"100", "99"};
    QTest::newRow("CR LF line ends") << QByteArray("0,35,100\r\n1,36,99\r\n") << QStringList{"0", "1"}
                                     << QStringList{"35", "36"} << QStringList{"100", "99"};
    // A line of two fields is dropped; of a line of four, the first three fields are kept.
    QTest::newRow("short and long lines") << QByteArray("5,40\n5,40,97,x\n") << QStringList{"5"}
                                          << QStringList{"40"} << QStringList{"97"};
    QTest::newRow("no final line feed") << QByteArray("0,12,100\n2,12,98") << QStringList{"0", "2"}
                                        << QStringList{"12", "12"} << QStringList{"100", "98"};
    // Empty fields still make a sample, held as empty strings.
    QTest::newRow("empty fields kept") << QByteArray(",,\n") << QStringList{""} << QStringList{""}
                                       << QStringList{""};
    // A line of one field and an empty line give no sample. The read still succeeds and sets three
    // empty lists in place of the earlier curves.
    QTest::newRow("no sample line") << QByteArray("garbage\n\n") << QStringList() << QStringList()
                                    << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList() << QStringList();
}

// The newest test's row names its file; the file's samples replace the curves.
void TestSelfTestLogReader::samples()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, time);
    QFETCH(QStringList, load);
    QFETCH(QStringList, battCap);

    const QString start = newestTestStart();
    QCOMPARE(start, QString::fromLatin1(kStart));
    // The path drops the dashes, space and colons of the start time: "2021-05-04 13:02:11" becomes
    // 20210504130211.txt.
    QCOMPARE(SelfTestLogReader::logPath(Settings::instance()->dataPath(), start),
             sampleDir() + QStringLiteral("/20210504130211.txt"));
    writeFile(sampleDir() + QStringLiteral("/20210504130211.txt"), content);

    QVariantMap curves = kEarlierCurves;
    QVERIFY(SelfTestLogReader::readTestLog(start, &curves));
    // QVariantMap sorts its keys, hence this order. No other key may be added.
    QCOMPARE(curves.keys(), QStringList({"battCap", "load", "time"}));
    QCOMPARE(curves.value("time").toStringList(), time);
    QCOMPARE(curves.value("load").toStringList(), load);
    QCOMPARE(curves.value("battCap").toStringList(), battCap);
}

// A test whose file was deleted leaves the curves of the one shown before.
void TestSelfTestLogReader::missingFileKeepsCurves()
{
    QVariantMap curves = kEarlierCurves;
    // The 09:00:00 test has no file, so the read fails and the curves stay.
    QVERIFY(!SelfTestLogReader::readTestLog(QStringLiteral("2021-05-04 09:00:00"), &curves));
    QCOMPARE(curves, kEarlierCurves);
}

void TestSelfTestLogReader::oversizedFileIsRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // A file of exactly MaxLogSize bytes is read; one byte more is refused.
    QTest::newRow("at the cap") << SelfTestLogReader::MaxLogSize << true;
    QTest::newRow("one byte more") << SelfTestLogReader::MaxLogSize + 1 << false;
    // 256 shifted left by 20 is 256 MiB.
    QTest::newRow("far beyond") << (qint64(256) << 20) << false;
}

// Two samples, then zero bytes up to the size: a broken file that the page
// must not stall on. Beyond the cap it is refused with a warning, and the
// curves shown before stay.
void TestSelfTestLogReader::oversizedFileIsRefused()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    const QString path = sampleDir() + QStringLiteral("/20210504130211.txt");
    writeFile(path, "0,35,100\n1,35,99\n");
    QFile file(path);
    // Growing the file fills it with zero bytes after the two sample lines.
    QVERIFY(file.resize(size));

    if (!read)
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Self-test log " + path + " is larger than 1024 KiB: not read"));
    QVariantMap curves = kEarlierCurves;
    QCOMPARE(SelfTestLogReader::readTestLog(QString::fromLatin1(kStart), &curves), read);
    // When the file is read, the zero bytes add no sample, so only the two written lines count.
    QCOMPARE(curves.value("time").toStringList(), read ? QStringList({"0", "1"}) : QStringList({"0"}));
    QCOMPARE(curves.value("battCap").toStringList(), read ? QStringList({"100", "99"}) : QStringList({"88"}));
}

void TestSelfTestLogReader::strayFileIsRefusedAtOnce_data()
{
    StrayFile::addKindRows();
}

// Something other than a regular file in a test's place: refused with a
// warning before it is read or waited for, and the curves shown before stay.
void TestSelfTestLogReader::strayFileIsRefusedAtOnce()
{
    QFETCH(int, kind);
    const QString path = sampleDir() + QStringLiteral("/20210504130211.txt");
    // Planting can fail for kinds that need root; such a row is skipped rather than failed.
    if (!StrayFile::plant(path, StrayFile::Kind(kind)))
        QSKIP("only root can make a device node");
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Self-test log " + path + " not read: "
                                                  + StrayFile::refusal(StrayFile::Kind(kind))));
    QVariantMap curves = kEarlierCurves;
    QElapsedTimer clock;
    clock.start();
    {
        // The rescue object lives only for the read's scope, so it is gone before the elapsed time
        // is checked.
        StrayFile::FifoRescue rescue(path);
        QVERIFY(!SelfTestLogReader::readTestLog(QString::fromLatin1(kStart), &curves));
    }
    // The whole refusal must take under one second, so a reader that waits on the file fails here.
    QVERIFY2(clock.elapsed() < 1000, "the reader waited");
    QCOMPARE(curves, kEarlierCurves);
}

void TestSelfTestLogReader::invalidDateTimeOpensNoFile_data()
{
    QTest::addColumn<QString>("dateTime");
    // An empty string stands for a row outside the model.
    QTest::newRow("row outside the model") << QString();
    QTest::newRow("no such date") << "2021-13-40 25:00:00";
    // A real date in another form is refused as well, not only impossible dates.
    QTest::newRow("other form") << "04.05.2021 13:02:11";
    // Text that could climb out of the sample folder must name no file.
    QTest::newRow("path text") << "../../cfg/config";
}

void TestSelfTestLogReader::invalidDateTimeOpensNoFile()
{
    QFETCH(QString, dateTime);
    // The file an unchecked empty date-time would name.
    writeFile(sampleDir() + QStringLiteral("/.txt"), "1,2,3\n");

    // Each form gives an empty path, so no file is opened, not even the .txt written above.
    QCOMPARE(SelfTestLogReader::logPath(Settings::instance()->dataPath(), dateTime), QString());
    QVariantMap curves = kEarlierCurves;
    QVERIFY(!SelfTestLogReader::readTestLog(dateTime, &curves));
    QCOMPARE(curves, kEarlierCurves);
}

// The page's path: a date search, then a row; every call ends with the signal,
// which has come before selectLog returns.
void TestSelfTestLogReader::modelSelectLog()
{
    writeFile(sampleDir() + QStringLiteral("/20210504130211.txt"), "0,35,100\n1,35,99\n");
    TableModelSelfTest model;
    // A new model has no curves.
    QCOMPARE(model.selfTestData(), QVariantMap());
    model.selectDate(QStringLiteral("2021-05-04"), QStringLiteral("2021-05-04"));
    // Both tests fall on that day.
    QCOMPARE(model.rowCount(), 2);
    QSignalSpy finished(&model, &TableModelSelfTest::readLogFinished);

    model.selectLog(0);  // the newest test, 13:02:11
    // The signal was emitted once before selectLog returned, so the count is checked right away
    // with no waiting.
    QCOMPARE(finished.count(), 1);
    const QVariantMap curves = model.selfTestData();
    QCOMPARE(curves.value("time").toStringList(), QStringList({"0", "1"}));
    QCOMPARE(curves.value("battCap").toStringList(), QStringList({"100", "99"}));

    // A failing selectLog still emits the signal and keeps the earlier curves. These three calls
    // bring the count from 1 to 4.
    for (int row : {1, 2, -1}) {  // no file for 09:00:00; rows outside the model
        model.selectLog(row);
        QCOMPARE(model.selfTestData(), curves);
    }
    QCOMPARE(finished.count(), 4);

    // A search that finds nothing, then the first row: the curves stay.
    model.selectDate(QStringLiteral("2020-01-01"), QStringLiteral("2020-01-01"));
    model.selectLog(0);
    // After the empty search there is no row 0, yet the signal still comes, the fifth.
    QCOMPARE(finished.count(), 5);
    QCOMPARE(model.selfTestData(), curves);

    const QMetaObject *mo = model.metaObject();
    // The meta-object lists these methods in declaration order: selfTestData, then selectLog, then
    // selectDate.
    QVERIFY(mo->indexOfMethod("selfTestData()") < mo->indexOfMethod("selectLog(int)"));
    QVERIFY(mo->indexOfMethod("selectLog(int)") < mo->indexOfMethod("selectDate(QString,QString)"));
}

TOLVANE_TEST_MAIN(TestSelfTestLogReader)
#include "tst_selftestlogreader.moc"
