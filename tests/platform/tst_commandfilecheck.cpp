#include "common/testsupport.h"
#include "platform/commandfilecheck.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

// Which command files a service may run with its own privileges.
class TestCommandFileCheck : public QObject
{
    Q_OBJECT
private slots:
    void judgesOwnerAndWriters_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner"); // -1: this process's user
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("own, 0755") << 0755 << -1 << true << QString();
        QTest::newRow("own, 0700") << 0700 << -1 << true << QString();
        QTest::newRow("own, not executable 0644") << 0644 << -1 << true << QString();
        QTest::newRow("group may write") << 0775 << -1 << false << "its group or other users may change it";
        QTest::newRow("others may write") << 0757 << -1 << false << "its group or other users may change it";
        QTest::newRow("another user's") << 0755 << 65534 << false
                                         << "it belongs to user 65534, neither root nor this service's user";
    }
    void judgesOwnerAndWriters()
    {
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(bool, trusted);
        QFETCH(QString, reason);
        if (owner >= 0 && geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString path = TestSupport::dataRoot() + "/check.sh";
        QFile::remove(path);
        QDir().mkpath(TestSupport::dataRoot());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        if (owner >= 0)
            QCOMPARE(::chown(name.constData(), uid_t(owner), gid_t(-1)), 0);
        QString why = "stale";
        QCOMPARE(CommandFileCheck::isTrusted(path, &why), trusted);
        QCOMPARE(why, reason);

        // A link is judged by the file it leads to.
        const QString link = TestSupport::dataRoot() + "/link.sh";
        QFile::remove(link);
        QVERIFY(QFile::link(path, link));
        QCOMPARE(CommandFileCheck::isTrusted(link, &why), trusted);
    }

    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << "no file is set";
        QTest::newRow("missing") << TestSupport::dataRoot() + "/missing.sh" << "No such file or directory";
        QTest::newRow("folder") << TestSupport::dataRoot() << "it is not a regular file";
    }
    void refusesWhatIsNoFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QDir().mkpath(TestSupport::dataRoot());
        QString why;
        QVERIFY(!CommandFileCheck::isTrusted(file, &why));
        QCOMPARE(why, reason);
    }
};

TOLVANE_TEST_MAIN(TestCommandFileCheck)
#include "tst_commandfilecheck.moc"
