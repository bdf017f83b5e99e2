/*
 * Checks how CommandFileCheck judges a command file: openTrusted either returns a descriptor or
 * fills in a reason, and judge folds both outcomes into one string, empty only for a clean
 * acceptance, which each row compares with its expected reason. Tests build files, links and
 * folders under TestSupport::dataRoot() with chosen modes and owners; rows that give something to
 * another user need root and are skipped otherwise. Other tests point at /proc, /sys and /dev,
 * skip when the system lacks the file or mounts it differently, and ask pseudoFileSystem about an
 * O_PATH descriptor.
 */
#include "common/testsupport.h"
#include "platform/commandfilecheck.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason openTrusted gives; empty when it gives a descriptor instead.
QString judge(const QString &file)
{
    // Seeding the reason with "stale" exposes an openTrusted that returns a descriptor but leaves
    // the reason untouched: judge then answers "a descriptor and a reason: stale" instead of an
    // empty string.
    QString reason = QStringLiteral("stale");
    const int fd = CommandFileCheck::openTrusted(file, &reason);
    if (fd < 0)
        return reason.isEmpty() ? QStringLiteral("refused without a reason") : reason;
    // Comparing device and inode of the opened descriptor with those of the named path, which stat
    // follows through links, shows that a link test passes only when the descriptor is the link's
    // target.
    struct stat opened;
    struct stat named;
    const bool same = ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(file).constData(), &named) == 0
                      && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
    ::close(fd);
    if (!same)
        return QStringLiteral("the descriptor is not the file");
    return reason.isEmpty() ? QString() : QStringLiteral("a descriptor and a reason: ") + reason;
}

bool changeMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// owner -1: leave it to this process's user.
bool changeOwner(const QString &path, int owner)
{
    // lchown changes the link itself rather than the file it leads to, so link-owner rows give
    // only the link away; gid_t(-1) leaves the group as it is.
    return owner < 0 || ::lchown(QFile::encodeName(path).constData(), uid_t(owner), gid_t(-1)) == 0;
}

// The type of the mount at mountPoint, as the mount table gives it.
QByteArray mountTypeAt(const QString &mountPoint)
{
    // In each mountinfo line, field 4 counted from zero is the mount point, and the field after
    // the lone "-" is the file system type.
    QFile mounts("/proc/self/mountinfo");
    if (!mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray type;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        if (fields.size() > 4 && fields.at(4) == QFile::encodeName(mountPoint) && separator > 0)
            type = fields.value(separator + 1); // the last mount there is the one seen
    }
    // Empty when the table cannot be read or nothing is mounted exactly at mountPoint.
    return type;
}

} // namespace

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
        QTest::addColumn<QString>("reason"); // when not trusted
        QTest::newRow("own, 0755") << 0755 << -1 << true << QString();
        QTest::newRow("own, 0700") << 0700 << -1 << true << QString();
        // Execute permission is not required; only ownership and who may write are judged.
        QTest::newRow("own, not executable 0644") << 0644 << -1 << true << QString();
        QTest::newRow("group may write") << 0775 << -1 << false << "its group or other users may change it";
        QTest::newRow("others may write") << 0757 << -1 << false << "its group or other users may change it";
        // 65534 is only used as a user other than root and this process; giving the file to it
        // needs root.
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
        // Removing first gives each row a new file, so its mode and owner come only from the chmod
        // and chown below.
        QFile::remove(path);
        QDir().mkpath(TestSupport::dataRoot());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray name = QFile::encodeName(path);
        // Set explicitly after creation because the mode a new file gets depends on the umask.
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        if (owner >= 0)
            QCOMPARE(::chown(name.constData(), uid_t(owner), gid_t(-1)), 0);
        QCOMPARE(judge(path), trusted ? QString() : reason);

        // A link is judged by the file it leads to.
        const QString link = TestSupport::dataRoot() + "/link.sh";
        QFile::remove(link);
        // The expected answer through the link is the same as for the file itself.
        QVERIFY(QFile::link(path, link));
        QCOMPARE(judge(link), trusted ? QString() : reason);
    }

    // The folder of the file (%F) and, when the file is reached through a
    // link in %F, the folder of the file itself (%T): up to /, each must be
    // safe from other users.
    void judgesTheFoldersOnTheWay_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("folderOwner"); // -1: this process's user
        QTest::addColumn<int>("targetMode");  // 0: no link, the file lies in %F
        QTest::addColumn<int>("linkOwner");   // -1: this process's user
        QTest::addColumn<QString>("reason");  // empty: trusted
        // self (-1) leaves ownership with this process's user, as changeOwner does.
        const int self = -1;
        const int nobody = 65534;
        const QString others = "user 65534, neither root nor this service's user";
        QTest::newRow("own folder") << 0755 << self << 0 << self << QString();
        QTest::newRow("group may write the folder")
            << 0775 << self << 0 << self << "the folder \"%F\" may be changed by its group or other users";
        QTest::newRow("others may write the folder")
            << 0757 << self << 0 << self << "the folder \"%F\" may be changed by its group or other users";
        QTest::newRow("another user's folder") << 0755 << nobody << 0 << self << "the folder \"%F\" belongs to " + others;
        // A sticky folder that everyone may write is accepted when the file in it is this user's
        // own.
        QTest::newRow("sticky shared folder, own file") << 01777 << self << 0 << self << QString();
        // In the same folder a link owned by another user is refused, and the reason names the
        // link, not its target.
        QTest::newRow("sticky shared folder, another user's link")
            << 01777 << self << 0755 << nobody
            << "\"%F/run.sh\" in the folder \"%F\", which others may write, belongs to " + others;
        QTest::newRow("link in another user's folder")
            << 0755 << nobody << 0755 << self << "the folder \"%F\" belongs to " + others;
        // Through a link, the target's folder (%T) is checked as well, here refused for its 0775
        // mode.
        QTest::newRow("link into a folder that others may write")
            << 0755 << self << 0775 << self << "the folder \"%T\" may be changed by its group or other users";
        QTest::newRow("own link to a file in an own folder") << 0755 << self << 0755 << self << QString();
    }
    void judgesTheFoldersOnTheWay()
    {
        QFETCH(int, folderMode);
        QFETCH(int, folderOwner);
        QFETCH(int, targetMode);
        QFETCH(int, linkOwner);
        QFETCH(QString, reason);
        if ((folderOwner >= 0 || linkOwner >= 0) && geteuid() != 0)
            QSKIP("only root can give a folder or a link to another user");
        const QString base = TestSupport::dataRoot() + "/walk";
        // Clears what an earlier row left, including links and folders with other owners.
        QDir(base).removeRecursively();
        const QString folder = base + "/f";
        const QString target = base + "/t";
        QVERIFY(QDir().mkpath(folder));
        // The walk up to / also passes base, so it is set to 0755 and only the row's folder and
        // target decide the outcome.
        QVERIFY(changeMode(base, 0755));
        const QString file = folder + "/run.sh";
        // With targetMode 0 the script lies in the folder itself; otherwise it lies in target and
        // the folder holds a link to it.
        const QString real = targetMode ? target + "/run.sh" : file;
        QVERIFY(QDir().mkpath(QFileInfo(real).path()));
        QFile script(real);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.close();
        QVERIFY(changeMode(real, 0755));
        if (targetMode) {
            QVERIFY(QFile::link(real, file));
            QVERIFY(changeOwner(file, linkOwner));
            QVERIFY(changeMode(target, targetMode));
        }
        // The folder's mode and owner are set last, after the script and link are in place, so the
        // row's settings cannot get in the way of creating them.
        QVERIFY(changeMode(folder, folderMode));
        QVERIFY(changeOwner(folder, folderOwner));

        // The placeholders become the real paths only now, because they depend on dataRoot.
        reason.replace("%F", folder).replace("%T", target);
        QCOMPARE(judge(file), reason);
    }

    // Files that a root process can read as root's own, unwritable by others,
    // whose text another user chose nonetheless: the kernel's views of
    // processes and settings. Refused whatever their owner, also through a
    // trusted link.
    void refusesPseudoFileSystems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fileSystem");
        QTest::newRow("a process's command line") << "/proc/self/cmdline" << "procfs";
        QTest::newRow("a process's environment") << "/proc/self/environ" << "procfs";
        QTest::newRow("a kernel setting") << "/sys/kernel/uevent_seqnum" << "sysfs";
    }
    void refusesPseudoFileSystems()
    {
        QFETCH(QString, file);
        QFETCH(QString, fileSystem);
        if (!QFile::exists(file))
            QSKIP("this system has no such file");
        // The same reason is expected whatever owner or mode the kernel reports for the file.
        const QString reason = "it lies on " + fileSystem + ", where a file's owner says nothing about who wrote it";
        QCOMPARE(judge(file), reason);
        const QString link = TestSupport::dataRoot() + "/pseudo.sh";
        QDir().mkpath(TestSupport::dataRoot());
        QFile::remove(link);
        // The link lies in this user's data root and is this user's own, yet the file it leads to
        // is still refused.
        QVERIFY(QFile::link(file, link));
        QCOMPARE(judge(link), reason);
    }

    // The device file system has the type number of tmpfs; only the mount
    // table tells the two apart.
    void tellsTheDeviceFileSystemFromTmpfs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("mountType"); // of the path's own mount
        QTest::addColumn<QString>("fileSystem");
        QTest::newRow("/dev") << "/dev" << QByteArray("devtmpfs") << "devtmpfs";
        // tmpfs is not reported as a pseudo file system, so the expected answer is empty, while
        // devtmpfs at /dev is named.
        QTest::newRow("/dev/shm") << "/dev/shm" << QByteArray("tmpfs") << QString();
        QTest::newRow("/proc") << "/proc" << QByteArray("proc") << "procfs";
        // An empty mountType skips the mount table check, since the data root can lie on any file
        // system.
        QTest::newRow("a data root") << TestSupport::dataRoot() << QByteArray() << QString();
    }
    void tellsTheDeviceFileSystemFromTmpfs()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, mountType);
        QFETCH(QString, fileSystem);
        if (!mountType.isEmpty() && mountTypeAt(path) != mountType)
            QSKIP("not mounted here as the row assumes");
        QDir().mkpath(TestSupport::dataRoot());
        // O_PATH gives a descriptor for a folder without needing read permission, which is all
        // pseudoFileSystem is handed.
        const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const QString seen = CommandFileCheck::pseudoFileSystem(fd);
        ::close(fd);
        QCOMPARE(seen, fileSystem);
    }

    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << "no file is set";
        // The reason for a missing file is the system's text for ENOENT.
        QTest::newRow("missing") << TestSupport::dataRoot() + "/missing.sh" << "No such file or directory";
        // The data root is a folder, so it exists but is refused as no regular file.
        QTest::newRow("folder") << TestSupport::dataRoot() << "it is not a regular file";
    }
    void refusesWhatIsNoFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QDir().mkpath(TestSupport::dataRoot());
        QCOMPARE(judge(file), reason);
    }
};

TOLVANE_TEST_MAIN(TestCommandFileCheck)
#include "tst_commandfilecheck.moc"
