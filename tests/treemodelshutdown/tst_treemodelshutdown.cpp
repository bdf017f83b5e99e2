/*
 * Tests TreeModelShutdown, which reads the JSON closed-windows record at
 * dataPath()/data/shutdown.log when it is constructed and shows it as a two-level tree: class rows
 * whose children are title rows, with values given through AppRole and WindowRole. init() deletes
 * the record before each test function and data row, so each test installs a fixture or writes its
 * own file and then constructs the model. QAbstractItemModelTester checks the model's consistency,
 * and further tests cover records that are malformed, oversized or not regular files, which must
 * give no rows and a warning.
 */
#include "common/strayfile.h"
#include "common/testsupport.h"
#include "settings/settings.h"
#include "treemodelshutdown/treemodelshutdown.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

class TestTreeModelShutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void record_data();
    void record();
    void navigation();
    void readOnce();
    void malformedRecordWarns();
    void oversizedRecordIsRefused_data();
    void oversizedRecordIsRefused();
    void strayRecordIsRefusedAtOnce_data();
    void strayRecordIsRefusedAtOnce();

private:
    QString recordPath() const;
    void installRecord(const QString &fixtureName);
};

namespace {

// The tree as text: a class row as its name, a title row indented below it.
QStringList outline(const TreeModelShutdown &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex classIndex = model.index(row, 0);
        lines << classIndex.data(TreeModelShutdown::AppRole).toString();
        // A class row must carry no window value and a title row no app value; a breach shows up
        // as a "!" line in the comparison.
        if (!classIndex.data(TreeModelShutdown::WindowRole).toString().isEmpty())
            lines << QStringLiteral("!class row with a title");
        for (int child = 0; child < model.rowCount(classIndex); ++child) {
            const QModelIndex titleIndex = model.index(child, 0, classIndex);
            if (!titleIndex.data(TreeModelShutdown::AppRole).toString().isEmpty())
                lines << QStringLiteral("!title row with a class");
            lines << QStringLiteral("  ") + titleIndex.data(TreeModelShutdown::WindowRole).toString();
        }
    }
    return lines;
}

} // namespace

void TestTreeModelShutdown::initTestCase()
{
    TestSupport::createDataFolders();
}

void TestTreeModelShutdown::init()
{
    // QtTest calls this before every test function and every data row, so no record leaks from one
    // to the next.
    QFile::remove(recordPath());
}

QString TestTreeModelShutdown::recordPath() const
{
    return Settings::instance()->dataPath() + QStringLiteral("/data/shutdown.log");
}

void TestTreeModelShutdown::installRecord(const QString &fixtureName)
{
    // QFile::copy does not overwrite an existing file, so the record must be gone before this
    // call.
    QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("shutdown/") + fixtureName), recordPath()));
}

void TestTreeModelShutdown::record_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("expected");

    // Class rows follow the names' character codes (upper case first); titles
    // keep the order of their arrays.
    QTest::newRow("three classes") << "two-classes.log"
                                   << QStringList{"ConsoleWindowClass", "  C:\\Windows\\system32\\cmd.exe",
                                                  "Notepad", "  notes.txt - Notepad", "  todo.txt - Notepad",
                                                  "mozillawindowclass", QString::fromUtf8("  Start page — Browser")};
    QTest::newRow("class without windows")
        << "empty-class.log"
        << QStringList{"CabinetWClass", "  Downloads", QString::fromUtf8("  文档"), "Shell_TrayWnd"};
    QTest::newRow("values of other types")
        << "odd-values.log" << QStringList{"A", "  first", "  ", "  ", "  ", "  last", "B", "C"};
    // A record whose top level is an array gives no rows.
    QTest::newRow("top-level array") << "top-array.log" << QStringList();
    // An empty fixture name installs nothing: with no record there are no rows.
    QTest::newRow("no record") << QString() << QStringList();
}

void TestTreeModelShutdown::record()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);
    if (!fixture.isEmpty())
        installRecord(fixture);

    TreeModelShutdown model;
    // Checks the model's structure during the test and reports failures through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(outline(model), expected);

    QCOMPARE(model.columnCount(), 2);
    // 257 and 258 are Qt::UserRole + 1 and + 2, exposed to QML as "app" and "window".
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{257, "app"}, {258, "window"}}));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex classIndex = model.index(row, 0);
        QVERIFY(!classIndex.data(Qt::DisplayRole).isValid());
        QCOMPARE(model.flags(classIndex), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QCOMPARE(model.columnCount(classIndex), 2);
        // Column 1 has no children; the roles, not the column, choose the value.
        const QModelIndex second = model.index(row, 1);
        QCOMPARE(model.rowCount(second), 0);
        // Column 1 gives the same app value as column 0, since the role chooses the value.
        QCOMPARE(second.data(TreeModelShutdown::AppRole), classIndex.data(TreeModelShutdown::AppRole));
    }
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // The root index has no flags and no data.
    QVERIFY(!model.data(QModelIndex(), TreeModelShutdown::AppRole).isValid());
}

void TestTreeModelShutdown::navigation()
{
    installRecord(QStringLiteral("two-classes.log"));
    TreeModelShutdown model;

    const QModelIndex notepad = model.index(1, 0);
    const QModelIndex todo = model.index(1, 0, notepad);
    QCOMPARE(todo.data(TreeModelShutdown::WindowRole).toString(), QStringLiteral("todo.txt - Notepad"));
    QCOMPARE(model.parent(todo), notepad);
    QCOMPARE(model.parent(todo).row(), 1);
    QCOMPARE(model.parent(todo).column(), 0);
    QCOMPARE(model.index(1, 0, model.parent(todo)), todo);
    QVERIFY(!model.parent(notepad).isValid());

    // Three class rows, two columns, no children under column 1, and two titles under Notepad:
    // each of these is one past a bound.
    QVERIFY(!model.index(3, 0).isValid());
    QVERIFY(!model.index(0, 2).isValid());
    QVERIFY(!model.index(0, 0, model.index(0, 1)).isValid());
    QVERIFY(!model.index(2, 0, notepad).isValid());
}

// The model shows the record as it was when it was made.
void TestTreeModelShutdown::readOnce()
{
    installRecord(QStringLiteral("empty-class.log"));
    TreeModelShutdown model;
    // The record is replaced after construction, yet the two rows of the first record stay.
    QFile::remove(recordPath());
    installRecord(QStringLiteral("two-classes.log"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data(TreeModelShutdown::AppRole).toString(), QStringLiteral("CabinetWClass"));
}

void TestTreeModelShutdown::malformedRecordWarns()
{
    for (const QString &name : {QStringLiteral("truncated.log"), QStringLiteral("empty.log")}) {
        // Both files are handled in one test function, so init() runs only once and the record is
        // removed here by hand.
        QFile::remove(recordPath());
        installRecord(name);
        // Must be set before construction, where the warning is printed; the path appears in
        // quotes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to read shutdon log: \".+\"$")));
        TreeModelShutdown model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
    }
}

void TestTreeModelShutdown::oversizedRecordIsRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("rows");
    // The cap is allowed; one byte more is refused.
    QTest::newRow("at the cap") << TreeModelShutdown::MaxRecordSize << 1;
    QTest::newRow("one byte more") << TreeModelShutdown::MaxRecordSize + 1 << 0;
    QTest::newRow("far beyond") << (qint64(256) << 20) << 0;
}

// A record padded with blanks (still valid JSON) up to the size, the part
// beyond the cap left as a hole: beyond the cap the page shows no record, and
// the log says why.
void TestTreeModelShutdown::oversizedRecordIsRefused()
{
    QFETCH(qint64, size);
    QFETCH(int, rows);
    QFile file(recordPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray record("{\"Notepad\": [\"notes.txt\"]}");
    const QByteArray blanks(1 << 20, ' ');
    QVERIFY(file.write(record) == record.size());
    // At most MaxRecordSize + 1 bytes are written; resize then extends the file to the full size,
    // so "far beyond" writes about as much as "one byte more".
    for (qint64 left = qMin(size, TreeModelShutdown::MaxRecordSize + 1) - record.size(); left > 0; left -= blanks.size())
        QVERIFY(file.write(blanks.constData(), qMin(left, qint64(blanks.size()))) > 0);
    QVERIFY(file.resize(size));
    file.close();
    QCOMPARE(QFileInfo(recordPath()).size(), size);

    // Only a refused record warns, and the message must match exactly.
    if (!rows)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("Closed-windows record " + recordPath() + " is larger than 1024 KiB: not read"));
    TreeModelShutdown model;
    QCOMPARE(model.rowCount(), rows);
}

void TestTreeModelShutdown::strayRecordIsRefusedAtOnce_data()
{
    StrayFile::addKindRows();
}

// Something other than a regular file in the record's place: no record, a
// warning, and the page is not kept waiting.
void TestTreeModelShutdown::strayRecordIsRefusedAtOnce()
{
    QFETCH(int, kind);
    // Some kinds need privileges; the row is skipped when the file cannot be planted.
    if (!StrayFile::plant(recordPath(), StrayFile::Kind(kind)))
        QSKIP("only root can make a device node");
    // Expected before construction, where the model refuses the stray file.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Closed-windows record " + recordPath() + " not read: "
                                                  + StrayFile::refusal(StrayFile::Kind(kind))));
    QElapsedTimer clock;
    clock.start();
    StrayFile::FifoRescue rescue(recordPath());
    TreeModelShutdown model;
    // Construction must return within a second instead of blocking on the stray file.
    QVERIFY2(clock.elapsed() < 1000, "the model waited for its record");
    QCOMPARE(model.rowCount(), 0);
}

TOLVANE_TEST_MAIN(TestTreeModelShutdown)
#include "tst_treemodelshutdown.moc"
