#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "serviceshutdown/shutdowntask.h"
#include "common/scriptfile.h"

#include <QPointer>

#include <unistd.h>

// The service runs a command file with its own privileges, so it runs only a
// file that no other user can change.
class TestShutDownTaskService : public QObject
{
    Q_OBJECT
private slots:
    void runsOnlyFilesNoOtherUserCanChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner"); // -1: this process's user
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<QString>("refusal"); // empty: the file runs
        QTest::newRow("own, 0755") << 0755 << -1 << false << QString();
        QTest::newRow("own, not executable") << 0600 << -1 << false << QString();
        QTest::newRow("own, through a link") << 0700 << -1 << true << QString();
        QTest::newRow("group may write") << 0775 << -1 << false << "its group or other users may change it";
        QTest::newRow("others may write") << 0757 << -1 << false << "its group or other users may change it";
        QTest::newRow("link to a writable file") << 0777 << -1 << true << "its group or other users may change it";
        QTest::newRow("another user's") << 0755 << 65534 << false << "it belongs to user 65534";
    }
    void runsOnlyFilesNoOtherUserCanChange()
    {
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(bool, viaLink);
        QFETCH(QString, refusal);
        if (owner >= 0 && geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString work = TestSupport::dataRoot() + "/work";
        QDir(work).removeRecursively();
        const QString marker = work + "/marker";
        const QString script = work + "/run.sh";
        QVERIFY(writeScript(script, "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n", mode_t(mode)));
        if (owner >= 0)
            QCOMPARE(::chown(QFile::encodeName(script).constData(), uid_t(owner), gid_t(-1)), 0);
        QString file = script;
        if (viaLink) {
            file = work + "/link.sh";
            QVERIFY(QFile::link(script, file));
        }

        MessageCatcher messages;
        QPointer<ShutDownTask> task = new ShutDownTask(file);
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        if (refusal.isEmpty()) {
            QCOMPARE(readWhole(marker), QByteArray("ran\n"));
        } else {
            QVERIFY(!QFile::exists(marker));
            const QString line = "Command file \"" + file + "\" not run: " + refusal;
            QVERIFY2(messages.contains(QtWarningMsg, line), qPrintable(messages.texts().join('\n')));
        }
    }

    void refusesAMissingFile()
    {
        MessageCatcher messages;
        QPointer<ShutDownTask> task = new ShutDownTask("/nonexistent/run.sh");
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 5000);
        QVERIFY(messages.contains(QtWarningMsg, "Command file \"/nonexistent/run.sh\" not run: No such file"));
    }
};

TOLVANE_TEST_MAIN(TestShutDownTaskService)
#include "tst_shutdowntask_service.moc"
