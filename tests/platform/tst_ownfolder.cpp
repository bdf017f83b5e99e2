/*
 * Checks OwnFolder::isOwn and OwnFolder::make against each kind of entry that may already stand at
 * a path: nothing, folders of several modes, a link, a plain file and a folder owned by user
 * 65534. Each row gives the problem text both calls must report, or an empty text where the path
 * is accepted. Where make takes the path, the folder must end up as a real folder with the row's
 * mode and then pass isOwn.
 */
#include "common/testsupport.h"
#include "platform/ownfolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

// The folders that hold a lock or a socket no other account may take.
class TestOwnFolder : public QObject
{
    Q_OBJECT
private slots:
    void judgesWhatIsThere_data()
    {
        QTest::addColumn<QString>("there"); // what the name holds before
        QTest::addColumn<QString>("madeProblem"); // make(): empty when it is taken as the account's own
        QTest::addColumn<QString>("ownProblem"); // isOwn() before make()
        QTest::addColumn<int>("mode"); // the folder's mode after make(), when taken
        // Missing: isOwn reports the system error text, while make creates the folder with mode
        // 0700.
        QTest::newRow("nothing") << "nothing" << QString() << "No such file or directory" << 0700;
        QTest::newRow("own private folder") << "folder 0700" << QString() << QString() << 0700;
        // Readable by others is accepted as it is, and make still narrows the mode to 0700.
        QTest::newRow("own folder others may read") << "folder 0755" << QString() << QString() << 0700;
        // isOwn rejects a folder others may write, but make still takes it and narrows it to 0700.
        QTest::newRow("own folder others may write") << "folder 0777" << QString()
                                                     << "its group or other users may change it" << 0700;
        // A mode of 0 means nothing was taken, so no mode is checked afterwards.
        QTest::newRow("link to an own folder") << "link" << "it is a link" << "it is a link" << 0;
        QTest::newRow("file") << "file" << "it is not a folder" << "it is not a folder" << 0;
        QTest::newRow("another account's folder") << "nobody's folder" << "it belongs to user 65534"
                                                  << "it belongs to user 65534" << 0;
    }
    void judgesWhatIsThere()
    {
        QFETCH(QString, there);
        QFETCH(QString, madeProblem);
        QFETCH(QString, ownProblem);
        QFETCH(int, mode);
        // Giving a folder to another account needs chown, which only root may do.
        if (there == "nobody's folder" && ::geteuid() != 0)
            QSKIP("only root can give a folder to another account");
        const QString base = TestSupport::dataRoot() + "/own";
        QDir(base).removeRecursively();
        // The "elsewhere" folder is the target for the link row.
        QVERIFY(QDir().mkpath(base + "/elsewhere"));
        const QString path = base + "/guard";
        const QByteArray name = QFile::encodeName(path);
        if (there.startsWith("folder")) {
            QCOMPARE(::mkdir(name.constData(), 0700), 0);
            // mid(7) drops "folder " and parses the rest as octal: "folder 0755" becomes 0755.
            QCOMPARE(::chmod(name.constData(), mode_t(there.mid(7).toInt(nullptr, 8))), 0);
        } else if (there == "link") {
            QVERIFY(QFile::link(base + "/elsewhere", path));
        } else if (there == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (there == "nobody's folder") {
            QCOMPARE(::mkdir(name.constData(), 0755), 0);
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        }

        // Starting from "stale" proves that both calls overwrite the problem and clear it when
        // they succeed.
        QString problem = "stale";
        QCOMPARE(OwnFolder::isOwn(path, &problem), ownProblem.isEmpty());
        QCOMPARE(problem, ownProblem);
        QCOMPARE(OwnFolder::make(path, &problem), madeProblem.isEmpty());
        QCOMPARE(problem, madeProblem);
        struct stat status;
        // lstat, so a link is seen as the link itself and not as the folder it points to.
        QCOMPARE(::lstat(name.constData(), &status), 0);
        if (mode) {
            QVERIFY(S_ISDIR(status.st_mode));
            // The mask keeps the permission bits along with the setuid, setgid and sticky bits, so
            // any of those left set would fail the compare.
            QCOMPARE(int(status.st_mode & 07777), mode);
            QVERIFY(OwnFolder::isOwn(path, &problem));
        }
        // What was there and not taken is left as it was.
        if (there == "link")
            QVERIFY(S_ISLNK(status.st_mode));
    }
};

TOLVANE_TEST_MAIN(TestOwnFolder)
#include "tst_ownfolder.moc"
