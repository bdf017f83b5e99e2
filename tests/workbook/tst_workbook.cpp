/*
 * Tests the device data formatter and the workbook writer with Qt Test. The formatter tests check
 * which columns get fixed decimals, and compare its hand-written digits with QString::number over
 * a large seeded set of floats. The workbook tests write cells, then read the file back and check
 * cell types, alignment and column widths. They also check that a failed or uncommitted workbook
 * leaves the target and its folder untouched. initTestCase runs before every other slot, so it is
 * the one point where the writer library can be seen unmapped; writesCellsAndReplacesTheTarget
 * checks that it stays mapped afterwards.
 */
#include "common/testsupport.h"
#include "common/xlsxreader.h"
#include "workbook/devicedataformat.h"
#include "workbook/workbookfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <limits>

class TestWorkbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The workbook library is loaded by the first workbook, not before.
        QVERIFY(!TestSupport::libraryMapped("libxlsxwriter"));
    }

    // Columns 2, 3, 5 and 7 expect one decimal and column 6 expects two, whether the input is a
    // double, an integer or numeric text; for example 229.96 gives "230.0" and "231.04" gives
    // "231.0". Columns 0, 1 and 4, and columns outside 0..7, must come back with the same value
    // and type.
    void formatValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("inputVol rounds") << 2 << QVariant(229.96) << QVariant("230.0");
        QTest::newRow("outputVol whole number") << 3 << QVariant(220) << QVariant("220.0");
        QTest::newRow("outputVol stored integer") << 3 << QVariant(qlonglong(220)) << QVariant("220.0");
        QTest::newRow("inputFreq") << 5 << QVariant(49.95) << QVariant("50.0");
        QTest::newRow("battVol two decimals") << 6 << QVariant(13.6) << QVariant("13.60");
        QTest::newRow("battVol single precision") << 6 << QVariant(13.605) << QVariant("13.60");
        QTest::newRow("temperature negative") << 7 << QVariant(-4.04) << QVariant("-4.0");
        QTest::newRow("reading stored as text") << 2 << QVariant("231.04") << QVariant("231.0");
        QTest::newRow("load unchanged") << 4 << QVariant(37) << QVariant(37);
        QTest::newRow("dateTime unchanged") << 1 << QVariant("2021-05-04 13:02:11") << QVariant("2021-05-04 13:02:11");
        QTest::newRow("id unchanged") << 0 << QVariant(qlonglong(12)) << QVariant(qlonglong(12));
        QTest::newRow("beyond the table") << 8 << QVariant(1.234) << QVariant(1.234);
        QTest::newRow("negative column") << -1 << QVariant(1.234) << QVariant(1.234);
    }

    void formatValue()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant result = DeviceDataFormat::formatValue(column, value);
        // Types are compared first because QVariant equality alone may accept a result with the
        // right text but the wrong type.
        QCOMPARE(result.userType(), expected.userType());
        QCOMPARE(result, expected);
    }

    // The formatter writes its digits itself; they must be Qt's for every
    // float, exact ties (x.25, x.125) and values beyond its fast range included.
    void formatTextMatchesQt()
    {
        // Fixed edge cases: signed zeros, exact binary ties, magnitudes far above any integer fast
        // path, the largest finite floats, a tiny value, infinity and NaN.
        QVector<float> values{0.0f, -0.0f, 0.04f, -0.04f, -0.05f, 0.25f, -0.25f, 0.75f, 13.125f, 13.375f,
                              -2.625f, 229.96f, 1e15f, -3e17f, 3.4e38f, -3.4e38f, 1e-30f,
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
        // A linear congruential generator with a fixed seed keeps the 400000 extra values the same
        // on every run.
        quint32 seed = 12345;
        for (int i = 0; i < 200000; ++i) {
            seed = seed * 1664525u + 1013904223u; // any bit pattern
            float any;
            std::memcpy(&any, &seed, sizeof(any));
            // The second value is seed % 4000000 shifted to -2000000..1999999 and divided by 8000,
            // which gives -250..249.999875 in steps of 1/8000, dense around the typical reading
            // range.
            values << any << float(int(seed % 4000000) - 2000000) / 8000.0f;
        }
        char text[DeviceDataFormat::kTextSize];
        for (float value : values) {
            for (int column : {2, 6}) {
                const int places = column == 6 ? 2 : 1;
                // The float is widened to double exactly as it is when passed to formatText, so
                // both sides round the same number.
                const QString expected = QString::number(double(value), 'f', places);
                const int length = DeviceDataFormat::formatText(column, double(value), text);
                // The returned length bounds the compared text, and formatValue must give the same
                // string as formatText.
                if (QLatin1String(text, length) != expected || DeviceDataFormat::formatValue(column, double(value)) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3, not %4")
                                         .arg(double(value), 0, 'g', 9).arg(places).arg(QLatin1String(text), expected)));
            }
        }
        // Columns without decimal formatting return -1, whatever the value.
        QCOMPARE(DeviceDataFormat::formatText(4, 37, text), -1);
        QCOMPARE(DeviceDataFormat::formatText(1, "2021-05-04 13:02:11", text), -1);
    }

    // A file already sits at the path, so commit must replace it rather than create a new one.
    void writesCellsAndReplacesTheTarget()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("book.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();

        {
            WorkbookFile book(path);
            QVERIFY(book.isValid());
            const WorkbookFile::Format centred = book.addFormat(false);
            // Only column 1 gets a width, so the reader must report widths only for "B".
            book.setColumnWidth(1, 20);
            book.writeText(0, 0, QStringLiteral("Temperature(℃)"), centred);
            book.writeValue(0, 1, QVariant(qlonglong(37)), centred);
            book.writeValue(1, 0, QVariant("13.60"), centred);
            book.writeValue(1, 1, QVariant(), centred);
            QVERIFY(book.commit());
        }
        // Once loaded, the workbook library stays.
        QVERIFY(TestSupport::libraryMapped("libxlsxwriter"));

        const XlsxReader::Workbook read = XlsxReader::read(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.rowValues(0), QStringList({QStringLiteral("Temperature(℃)"), "37"}));
        // An integer is stored as a number cell, while formatted text such as "13.60" stays a
        // string and keeps its trailing zero.
        QCOMPARE(read.rows[0][1].type, QStringLiteral("n"));
        QCOMPARE(read.rows[1][0].type, QStringLiteral("s"));
        QCOMPARE(read.rows[1][0].value.toString(), QStringLiteral("13.60"));
        QCOMPARE(read.rows[0][0].horizontal, QStringLiteral("center"));
        QCOMPARE(read.rows[0][0].vertical, QStringLiteral("center"));
        QCOMPARE(read.rows[0][0].pattern, QString());
        QCOMPARE(read.rows[0][0].border, QStringList({"", "", "", ""}));
        QCOMPARE(read.widths.keys(), QStringList({"B"}));
        // Hidden files are listed too, so no temporary file may remain beside the result.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"book.xlsx"}));
    }

    // A workbook that fails leaves the old file in place and nothing beside it.
    void failureKeepsTheTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outOfOrder");
        // The rows are written as 2 then 1 and the commit must fail; the other rows fail because
        // of the path: a missing folder, a target that is a folder, or no file name.
        QTest::newRow("rows out of order") << "book.xlsx" << true;
        QTest::newRow("missing folder") << "missing/book.xlsx" << false;
        QTest::newRow("target is a folder") << "folder" << false;
        QTest::newRow("no file name") << "folder/" << false;
    }

    void failureKeepsTheTarget()
    {
        QFETCH(QString, name);
        QFETCH(bool, outOfOrder);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QFile old(dir.filePath("book.xlsx"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        // This listing is the state the failed commit must leave unchanged.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        {
            WorkbookFile book(dir.filePath(name));
            const WorkbookFile::Format format = book.addFormat(true, 0xC4D79B);
            book.writeText(2, 0, "late", format);
            if (outOfOrder)
                book.writeText(1, 0, "early", format);
            // The expected warning has to be registered before commit emits it.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Workbook .* not written: "));
            QVERIFY(!book.commit());
            QVERIFY(!book.errorString().isEmpty());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // Nothing may be written into the folder, including when it was given as the target.
        QVERIFY(QDir(dir.filePath("folder")).isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
    }

    // A workbook destroyed without commit must leave the directory empty.
    void uncommittedWorkbookLeavesNothing()
    {
        QTemporaryDir dir;
        {
            WorkbookFile book(dir.filePath("book.xlsx"));
            book.writeText(0, 0, "never saved", book.addFormat(false));
        }
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

TOLVANE_TEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
