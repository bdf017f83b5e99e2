// The cheap port scan: enumerates only when something changed, and lists a
// chosen port that is a terminal device by path.
#include "common/testsupport.h"

#include "devcomm/serialportscan.h"

#include <QFile>
#include <QTemporaryDir>

class TestSerialPortScan : public QObject
{
    Q_OBJECT

    SerialPortScan scan;
    QStringList system{"ttyS0", "ttyUSB0"};
    int calls = 0;

private slots:
    void init()
    {
        calls = 0;
        scan.setEnumerator([this] {
            ++calls;
            return system;
        });
    }

    void enumeratesOnlyAfterAChange()
    {
        QCOMPARE(scan.ports(QString()), system);
        for (int i = 0; i < SerialPortScan::SettleCalls; ++i)
            QCOMPARE(scan.ports(QString()), system);
        const int settled = calls;
        QCOMPARE(settled, 1 + SerialPortScan::SettleCalls);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(scan.ports(QString()), system);
        QCOMPARE(calls, settled);

        // Another chosen port changes the fingerprint.
        scan.ports(QStringLiteral("ttyS0"));
        QCOMPARE(calls, settled + 1);
    }

    void chosenTerminalByPath()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("ups");
        QVERIFY(QFile::link("/dev/null", link)); // a character device behind a link
        QCOMPARE(scan.ports(link), system + QStringList{link});
        for (int i = 0; i < 10; ++i)
            scan.ports(link);
        const int settled = calls;

        QVERIFY(QFile::remove(link));
        QCOMPARE(scan.ports(link), system);
        QVERIFY(calls > settled);

        // A regular file or a missing path is no port.
        QFile file(dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(scan.ports(file.fileName()), system);
        QCOMPARE(scan.ports(dir.filePath("missing")), system);
        // A port the system lists is not listed twice, with or without /dev/.
        QCOMPARE(scan.ports(QStringLiteral("/dev/null")), system + QStringList{"/dev/null"});
        system << QStringLiteral("null");
        scan.invalidate();
        QCOMPARE(scan.ports(QStringLiteral("/dev/null")), system);
    }
};

TOLVANE_TEST_MAIN(TestSerialPortScan)
#include "tst_serialportscan.moc"
