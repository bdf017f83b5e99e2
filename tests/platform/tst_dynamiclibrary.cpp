#include "common/testsupport.h"
#include "log/logcategories.h"
#include "platform/dynamiclibrary.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QThread>

#include <xlsxwriter.h>

#include <memory>
#include <vector>

// The loader with a real library that this test process does not map
// otherwise (the workbook library, which the programs need anyway), opened
// under its own name or under names that do not exist.
namespace {

const char kSoname[] = "libxlsxwriter.so." LXW_SOVERSION;

struct Xlsx
{
    decltype(&::lxw_version) lxw_version = nullptr;
    decltype(&::lxw_version_id) lxw_version_id = nullptr;
};

} // namespace

class TestDynamicLibrary : public QObject
{
    Q_OBJECT
private slots:
    // Callers on several threads at once: one of them opens and sets up the
    // library, every one of them finds it usable, and it stays open.
    void loadsOnceForConcurrentCallers()
    {
        const int callers = 8;
        QVERIFY(!TestSupport::libraryMapped("libxlsxwriter"));
        QAtomicInt calling;
        QAtomicInt setUps;
        Xlsx xlsx;
        DynamicLibrary library(kSoname, lcPlatform, [&](DynamicLibrary &opened) {
            setUps.ref();
            // The others call meanwhile, and wait.
            QElapsedTimer waited;
            waited.start();
            while (calling.loadAcquire() < callers && waited.elapsed() < 10000)
                QThread::yieldCurrentThread();
            opened.resolve("lxw_version", xlsx.lxw_version);
            opened.resolve("lxw_version_id", xlsx.lxw_version_id);
            return QString();
        });
        QAtomicInt usable;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < callers; ++i) {
            threads.emplace_back(QThread::create([&]() {
                calling.ref();
                if (library.load())
                    usable.ref();
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            QVERIFY(thread->wait(20000));
        QCOMPARE(calling.loadAcquire(), callers);
        QCOMPARE(setUps.loadAcquire(), 1);
        QCOMPARE(usable.loadAcquire(), callers);
        QCOMPARE(QByteArray(xlsx.lxw_version()), QByteArray(LXW_VERSION));
        QCOMPARE(int(xlsx.lxw_version_id()), LXW_VERSION_ID);
        QVERIFY(TestSupport::libraryMapped("libxlsxwriter"));
    }

    // Each way of failing: logged at every call; a library that was never
    // found is looked for again, one that was opened is set up once only.
    void failuresAreLoggedEveryTime_data()
    {
        QTest::addColumn<QByteArray>("soname");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("refusal");  // what the set-up answers
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("setUps");

        const QByteArray soname(kSoname);
        const QString name = QString::fromLatin1(kSoname);
        QTest::newRow("not found") << QByteArray("libtolvane-missing.so.9") << QByteArray("lxw_version") << QString()
                                   << QStringLiteral("^libtolvane-missing.so.9 cannot be loaded: ") << 0;
        QTest::newRow("function missing") << soname << QByteArray("tolvane_missing") << QString()
                                          << "^" + name + " cannot be used: it lacks tolvane_missing$" << 1;
        QTest::newRow("refused by the set-up") << soname << QByteArray("lxw_version")
                                               << QStringLiteral("its version is 0.1")
                                               << "^" + name + " cannot be used: its version is 0.1$" << 1;
    }

    void failuresAreLoggedEveryTime()
    {
        QFETCH(QByteArray, soname);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, refusal);
        QFETCH(QString, warning);
        QFETCH(int, setUps);
        int calls = 0;
        DynamicLibrary library(soname.constData(), lcPlatform, [&](DynamicLibrary &opened) {
            ++calls;
            Xlsx xlsx;
            opened.resolve(symbol.constData(), xlsx.lxw_version);
            return refusal;
        });
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
            QVERIFY(!library.load());
        }
        QCOMPARE(calls, setUps);
    }
};

TOLVANE_TEST_MAIN(TestDynamicLibrary)
#include "tst_dynamiclibrary.moc"
