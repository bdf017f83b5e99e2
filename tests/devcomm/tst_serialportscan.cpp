// The cheap port scan: enumerates only while the list is wanted or the chosen
// port is missing, and then only when a device folder or the chosen port
// changed; wakes for the chosen port's own entries alone otherwise; lists a
// chosen port that is a terminal device by path.
#include "common/testsupport.h"

#include "devcomm/serialportscan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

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

    // Whether the scan's change notifier becomes readable within `ms`.
    static bool notified(const SerialPortScan &scan, int ms)
    {
        pollfd watch{scan.changeNotifier(), POLLIN, 0};
        return poll(&watch, 1, ms) == 1;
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
        scan.setListWanted(true);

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

    // Once settled, the list holds until the change notifier says otherwise:
    // every change that alters the answer makes it readable, for a port in a
    // device folder and for one reached through links elsewhere.
    void restsUntilAChangeIsSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("linkListed");
        QTest::newRow("link removed") << "remove link" << false;
        QTest::newRow("link replaced") << "replace link" << true;
        QTest::newRow("link behind a link removed") << "remove inner" << false;
        QTest::newRow("new node in a device folder") << "new node" << true;
    }

    void restsUntilAChangeIsSeen()
    {
        QFETCH(QString, change);
        QFETCH(bool, linkListed);
        QTemporaryDir devices;
        QTemporaryDir outer;
        QTemporaryDir inner;
        SerialPortScan scan({devices.path()});
        fake(scan);
        scan.setListWanted(true);
        // outer/ups -> inner/dev -> /dev/null: three folders hold the way.
        const QString link = outer.filePath("ups");
        QVERIFY(QFile::link("/dev/null", inner.filePath("dev")));
        QVERIFY(QFile::link(inner.filePath("dev"), link));
        QCOMPARE(scan.ports(link), system + QStringList{link});
        settle(scan, link);
        QVERIFY(scan.canRest());
        QVERIFY(!notified(scan, 100));
        QVERIFY(scan.canRest());

        if (change == "remove link") {
            QVERIFY(QFile::remove(link));
        } else if (change == "replace link") {
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link("/dev/zero", link));
        } else if (change == "remove inner") {
            QVERIFY(QFile::remove(inner.filePath("dev")));
        } else {
            system << QStringLiteral("ttyACM0");
            touch(devices.filePath("ttyACM0"));
        }
        QVERIFY(notified(scan, 2000));
        const int before = calls;
        QCOMPARE(scan.ports(link), linkListed ? system + QStringList{link} : system);
        QCOMPARE(calls, before + 1);
        QVERIFY(!scan.canRest()); // settling
        settle(scan, link);
        QVERIFY(scan.canRest());
    }

    // Only an entry made, removed or renamed in a watched folder wakes the
    // scan; its times, mode or content never do (any user can touch
    // /dev/null as often as it likes).
    void wakesOnlyForEntriesMadeRemovedOrRenamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("times of an entry") << "times" << false;
        QTest::newRow("mode of an entry") << "mode" << false;
        QTest::newRow("content of an entry") << "content" << false;
        QTest::newRow("times of the chosen link") << "link times" << false;
        QTest::newRow("entry made") << "make" << true;
        QTest::newRow("entry removed") << "remove" << true;
        QTest::newRow("entry renamed") << "rename" << true;
    }
    void wakesOnlyForEntriesMadeRemovedOrRenamed()
    {
        QFETCH(QString, change);
        QFETCH(bool, wakes);
        QTemporaryDir devices;
        QTemporaryDir chosenFolder;
        const QString entry = devices.filePath("ttyX");
        touch(entry);
        const QString link = chosenFolder.filePath("ups");
        QVERIFY(QFile::link("/dev/null", link));
        SerialPortScan scan({devices.path()});
        fake(scan);
        scan.setListWanted(true);
        settle(scan, link);
        QVERIFY(scan.canRest());
        const QByteArray name = QFile::encodeName(entry);

        if (change == "times") {
            QCOMPARE(::utimensat(AT_FDCWD, name.constData(), nullptr, 0), 0);
        } else if (change == "mode") {
            QCOMPARE(::chmod(name.constData(), 0600), 0);
        } else if (change == "content") {
            QFile file(entry);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("x"), qint64(1));
        } else if (change == "link times") {
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), nullptr, AT_SYMLINK_NOFOLLOW), 0);
        } else if (change == "make") {
            touch(devices.filePath("ttyY"));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(entry));
        } else {
            QVERIFY(QFile::rename(entry, devices.filePath("ttyY")));
        }
        QCOMPARE(notified(scan, wakes ? 2000 : 200), wakes);
        const int before = calls;
        scan.ports(link);
        QCOMPARE(calls, before + (wakes ? 1 : 0));
    }

    // Where a folder on the way to the chosen port cannot be watched (a file
    // stands where a folder belongs), the caller keeps asking at its pace; a
    // folder that is only missing is watched for in the folder above.
    void noRestWithoutAWatch()
    {
        QTemporaryDir devices;
        SerialPortScan scan({devices.path()});
        fake(scan);
        touch(devices.filePath("file"));
        settle(scan, devices.filePath("file/ups"));
        QVERIFY(!scan.canRest());
        settle(scan, QString());
        QVERIFY(scan.canRest());

        const QString deep = devices.filePath("gone/deeper/ups");
        settle(scan, deep);
        QVERIFY(scan.canRest());
        QVERIFY(QDir(devices.path()).mkpath("gone/deeper"));
        QVERIFY(notified(scan, 2000)); // a folder on the way
        settle(scan, deep);
        QVERIFY(scan.canRest());
        QVERIFY(QFile::link("/dev/null", deep));
        QVERIFY(notified(scan, 2000));
        QCOMPARE(scan.ports(deep), system + QStringList{deep});
    }

    // Nobody looks at the list: only the chosen port's own entries (each
    // link on the way and the node) wake the scan, and nothing is enumerated
    // while the port is there. Once it is missing, the list is kept again
    // until it is back.
    void onlyTheChosenPortsEntriesCount_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("neighbour made") << "make" << false;
        QTest::newRow("neighbour removed") << "remove" << false;
        QTest::newRow("neighbour renamed") << "rename" << false;
        QTest::newRow("entry in a device folder") << "device" << false;
        QTest::newRow("times of the chosen link") << "link times" << false;
        QTest::newRow("chosen link removed") << "remove link" << true;
        QTest::newRow("chosen link renamed") << "rename link" << true;
        QTest::newRow("chosen link replaced") << "replace link" << true;
        QTest::newRow("link behind it removed") << "remove inner" << true;
    }
    void onlyTheChosenPortsEntriesCount()
    {
        QFETCH(QString, change);
        QFETCH(bool, wakes);
        QTemporaryDir devices;
        QTemporaryDir folder;
        QTemporaryDir inner;
        SerialPortScan scan({devices.path()});
        fake(scan);
        // folder/ups -> inner/dev -> /dev/null, beside folder/other.
        const QString link = folder.filePath("ups");
        const QString other = folder.filePath("other");
        QVERIFY(QFile::link("/dev/null", inner.filePath("dev")));
        QVERIFY(QFile::link(inner.filePath("dev"), link));
        touch(other);
        QCOMPARE(scan.ports(link), QStringList{link});
        QVERIFY(scan.canRest());
        QCOMPARE(calls, 0);

        const QByteArray linkName = QFile::encodeName(link);
        if (change == "make")
            touch(folder.filePath("new"));
        else if (change == "remove")
            QVERIFY(QFile::remove(other));
        else if (change == "rename")
            QVERIFY(QFile::rename(other, folder.filePath("other2")));
        else if (change == "device")
            touch(devices.filePath("ttyACM0"));
        else if (change == "link times")
            QCOMPARE(::utimensat(AT_FDCWD, linkName.constData(), nullptr, AT_SYMLINK_NOFOLLOW), 0);
        else if (change == "remove link")
            QVERIFY(QFile::remove(link));
        else if (change == "rename link")
            QVERIFY(QFile::rename(link, folder.filePath("ups2")));
        else if (change == "replace link")
            QCOMPARE(::rename(QFile::encodeName(other).constData(), linkName.constData()), 0);
        else
            QVERIFY(QFile::remove(inner.filePath("dev")));
        QCOMPARE(notified(scan, wakes ? 2000 : 200), wakes);
        const QStringList ports = scan.ports(link);
        if (!wakes) {
            QCOMPARE(ports, QStringList{link});
            QCOMPARE(calls, 0);
            QVERIFY(scan.canRest());
            return;
        }
        // Missing now (or no terminal): the system's list is kept again.
        QCOMPARE(ports, system);
        QCOMPARE(calls, 1);
        settle(scan, link);
        QVERIFY(scan.canRest());
        const int settled = calls;
        // Its neighbours still do not count, the port made again does.
        touch(folder.filePath("new"));
        notified(scan, 300);
        scan.ports(link);
        QCOMPARE(calls, settled);
        QVERIFY(scan.canRest());
        if (QFileInfo(link).isSymLink() || QFileInfo::exists(link))
            QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link("/dev/zero", link));
        QVERIFY(notified(scan, 2000));
        QCOMPARE(scan.ports(link), system + QStringList{link});
        // There again: the list is no longer kept.
        const int back = calls;
        touch(devices.filePath("ttyACM1"));
        QVERIFY(!notified(scan, 200));
        settle(scan, link);
        QCOMPARE(calls, back);
    }

    void chosenTerminalByPath()
    {
        QTemporaryDir devices;
        SerialPortScan scan({devices.path()});
        fake(scan);
        scan.setListWanted(true);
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
