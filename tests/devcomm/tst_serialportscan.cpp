// The cheap port scan: enumerates only when a device folder or the chosen
// port changed, and lists a chosen port that is a terminal device by path.
#include "common/testsupport.h"

#include "devcomm/serialportscan.h"

#include <QFile>
#include <QTemporaryDir>

class TestSerialPortScan : public QObject
{
    Q_OBJECT

    QStringList system{"ttyS0", "ttyUSB0"};
    int calls = 0;

    void fake(SerialPortScan &scan)
    {
        scan.setEnumerator([this] {
            ++calls;
            return system;
        });
    }

    // Calls ports() until the settling calls after a change are used up.
    void settle(SerialPortScan &scan, const QString &chosen = QString())
    {
        for (int i = 0; i <= SerialPortScan::SettleCalls; ++i)
            scan.ports(chosen);
    }

    static void touch(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void init()
    {
        calls = 0;
        system = QStringList{"ttyS0", "ttyUSB0"};
    }

    void enumeratesOnlyAfterAChange_data()
    {
        QTest::addColumn<bool>("watch");
        QTest::newRow("inotify") << true;
        QTest::newRow("folder times") << false;
    }

    void enumeratesOnlyAfterAChange()
    {
        QFETCH(bool, watch);
        QTemporaryDir devices;
        // A first folder that cannot be watched turns the watch off.
        const QStringList folders = watch ? QStringList{devices.path()}
                                          : QStringList{devices.filePath("missing"), devices.path()};
        SerialPortScan scan(folders);
        QCOMPARE(scan.isWatching(), watch);
        fake(scan);

        QCOMPARE(scan.ports(QString()), system);
        settle(scan);
        const int settled = calls;
        QCOMPARE(settled, 1 + SerialPortScan::SettleCalls);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(scan.ports(QString()), system);
        QCOMPARE(calls, settled);

        // A new device node.
        system << QStringLiteral("ttyACM0");
        touch(devices.filePath("ttyACM0"));
        QCOMPARE(scan.ports(QString()), system);
        QCOMPARE(calls, settled + 1);
        settle(scan);

        // Another chosen port.
        const int before = calls;
        scan.ports(QStringLiteral("ttyS0"));
        QCOMPARE(calls, before + 1);
    }

    void chosenTerminalByPath()
    {
        QTemporaryDir devices;
        SerialPortScan scan({devices.path()});
        fake(scan);
        QTemporaryDir dir;
        const QString link = dir.filePath("ups");
        QVERIFY(QFile::link("/dev/null", link)); // a character device behind a link
        QCOMPARE(scan.ports(link), system + QStringList{link});
        settle(scan, link);
        const int settled = calls;

        QVERIFY(QFile::remove(link));
        QCOMPARE(scan.ports(link), system);
        QVERIFY(calls > settled);

        // A regular file or a missing path is no port.
        touch(dir.filePath("file"));
        QCOMPARE(scan.ports(dir.filePath("file")), system);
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
