#include "common/testsupport.h"
#include "platform/pathtrust.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int Nobody = 65534;

// Makes one entry below base as a line of the layout says:
// "dir NAME MODE OWNER", "file NAME MODE OWNER" or "link NAME TARGET OWNER",
// OWNER "self" or "nobody"; names are relative to base.
bool make(const QString &base, const QString &line)
{
    const QStringList words = line.split(' ');
    if (words.size() != 4)
        return false;
    const QByteArray path = QFile::encodeName(base + '/' + words.at(1));
    const uid_t owner = words.at(3) == "nobody" ? uid_t(Nobody) : ::geteuid();
    bool made = false;
    if (words.at(0) == "dir") {
        made = ::mkdir(path.constData(), 0700) == 0;
    } else if (words.at(0) == "file") {
        QFile file(QFile::decodeName(path));
        made = file.open(QIODevice::WriteOnly);
    } else if (words.at(0) == "link") {
        made = ::symlink(QFile::encodeName(base + '/' + words.at(2)).constData(), path.constData()) == 0;
        return made && ::lchown(path.constData(), owner, gid_t(-1)) == 0;
    }
    return made && ::chmod(path.constData(), mode_t(words.at(2).toInt(nullptr, 8))) == 0
           && ::chown(path.constData(), owner, gid_t(-1)) == 0;
}

} // namespace

// Who besides root and the trusted accounts can change a path: the owners of
// it and of every folder on the way, whoever may write those folders, and,
// through a link, whoever can change the link or the folders that lead to it.
class TestPathTrust : public QObject
{
    Q_OBJECT
private slots:
    void findsWhoCanChangeAPath_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("path");      // judged, below the base
        QTest::addColumn<bool>("trustNobody");  // the account nobody is trusted too
        QTest::addColumn<QString>("fault");     // the path at fault, below the base; empty: none
        QTest::addColumn<QString>("reason");    // how the reason starts
        QTest::addColumn<bool>("foreignOwner");
        const QString owned = "it belongs to the account";
        const QString writable = "its group or other accounts may change it";
        QTest::newRow("own folder") << QStringList{"dir f 0755 self"} << "f" << false << QString() << QString()
                                    << false;
        QTest::newRow("another account's folder")
            << QStringList{"dir f 0755 nobody"} << "f" << false << "f" << owned << true;
        QTest::newRow("the account's folder, the account trusted")
            << QStringList{"dir f 0755 nobody"} << "f" << true << QString() << QString() << false;
        QTest::newRow("a folder its group may write, on the way")
            << QStringList{"dir f 0775 self", "dir f/g 0755 self"} << "f/g" << false << "f" << writable << false;
        QTest::newRow("a sticky folder all may write, at the end")
            << QStringList{"dir f 01777 self"} << "f" << false << "f" << writable << false;
        QTest::newRow("a sticky folder all may write, on the way")
            << QStringList{"dir f 01777 self", "dir f/g 0755 self"} << "f/g" << false << QString() << QString()
            << false;
        QTest::newRow("another account's entry in a sticky folder")
            << QStringList{"dir f 01777 self", "dir f/g 0755 nobody"} << "f/g" << false << "f/g" << owned << true;
        QTest::newRow("a file others may write")
            << QStringList{"file x 0646 self"} << "x" << false << "x" << writable << false;
        QTest::newRow("a link to another account's folder")
            << QStringList{"dir n 0755 nobody", "link to n self"} << "to" << false << "n" << owned << true;
        QTest::newRow("a link in another account's folder")
            << QStringList{"dir t 0755 self", "dir n 0755 nobody", "link n/to t nobody"} << "n/to" << false << "n"
            << owned << true;
        QTest::newRow("another account's link in a sticky folder")
            << QStringList{"dir t 0755 self", "dir f 01777 self", "link f/to t nobody"} << "f/to" << false
            << "f/to" << owned << true;
        QTest::newRow("an own link in a sticky folder")
            << QStringList{"dir t 0755 self", "dir f 01777 self", "link f/to t self"} << "f/to" << false
            << QString() << QString() << false;
        QTest::newRow("missing") << QStringList{} << "gone" << false << "gone" << "No such file or directory"
                                 << false;
    }
    void findsWhoCanChangeAPath()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, path);
        QFETCH(bool, trustNobody);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(bool, foreignOwner);
        if (::geteuid() != 0 && layout.join(' ').contains("nobody"))
            QSKIP("only root can give a file to another account");
        const QString base = TestSupport::dataRoot() + "/trust";
        QDir(base).removeRecursively();
        QVERIFY(QDir().mkpath(base));
        QCOMPARE(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        for (const QString &line : qAsConst(layout))
            QVERIFY2(make(base, line), qPrintable(line));

        QVector<uid_t> trusted{::geteuid()};
        if (trustNobody)
            trusted << uid_t(Nobody);
        const PathTrust::Fault found = PathTrust::changeableByOthers(base + '/' + path, trusted);
        QCOMPARE(found.path, fault.isEmpty() ? QString() : base + '/' + fault);
        QVERIFY2(found.reason.startsWith(reason), qPrintable(found.reason));
        QCOMPARE(found.foreignOwner, foreignOwner);
    }
};

TOLVANE_TEST_MAIN(TestPathTrust)
#include "tst_pathtrust.moc"
