// The watch on a program's file: an update that renames a new file over it,
// or removes it, is told once; other files of the folder coming and going
// are no news.
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "platform/programfilewatch.h"

#include <QFile>
#include <QSignalSpy>

#include <cstdio>

class TestProgramFileWatch : public QObject
{
    Q_OBJECT
private slots:
    void toldOnceWhenReplaced_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("a new file renamed over it") << false;
        QTest::newRow("removed") << true;
    }
    void toldOnceWhenReplaced()
    {
        QFETCH(bool, removed);
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("wendra"));
        const QString next = folder.filePath(QStringLiteral(".wendra.new"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));

        MessageCatcher messages;
        ProgramFileWatch watch(program);
        QSignalSpy replaced(&watch, &ProgramFileWatch::replaced);
        // The new file arrives beside it first, as ./install puts it.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), next));
        QVERIFY(!replaced.wait(300));
        QVERIFY(!watch.isReplaced());

        if (removed) {
            QVERIFY(QFile::remove(program));
        } else {
            QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(program).constData()), 0);
        }
        QVERIFY(replaced.wait(5000));
        QVERIFY(watch.isReplaced());
        QVERIFY(messages.contains(QtWarningMsg, program + QStringLiteral(" has been replaced")));

        // Told once, whatever follows.
        QVERIFY(QFile::remove(removed ? next : program));
        QVERIFY(!replaced.wait(300));
        QCOMPARE(replaced.count(), 1);
    }
};

TOLVANE_TEST_MAIN(TestProgramFileWatch)
#include "tst_programfilewatch.moc"
