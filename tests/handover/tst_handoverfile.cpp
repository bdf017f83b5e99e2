#include "common/fakeplatform.h"
#include "common/filesizelimit.h"
#include "common/testsupport.h"
#include "handover/handoverfile.h"

#include <QFile>

#include <unistd.h>

// The hand-over state: records of this boot, kept whole through a write cut
// short, rewritten in place.
class TestHandOverFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::createDataFolders(); }
    void init()
    {
        m_boot.id = QByteArray(16, 'a');
        QFile::remove(path());
    }

    void recordsOfThisBoot()
    {
        HandOverFile file(path());
        HandOverFile::Records records;
        QCOMPARE(file.read(&records), HandOverFile::Found::Absent);

        QVERIFY(file.write(1, "first"));
        QVERIFY(file.write(7, "other kind"));
        QVERIFY(file.write(1, "second"));
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records, (HandOverFile::Records{{1, "second"}, {7, "other kind"}}));
        QCOMPARE(QFileInfo(path()).size(), 4096);
        QCOMPARE(QFileInfo(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        QVERIFY(file.write(7, QByteArray()));
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records, (HandOverFile::Records{{1, "second"}}));
    }

    // What an earlier boot left counts for nothing, and the first write of
    // this boot drops it.
    void earlierBoot()
    {
        HandOverFile file(path());
        QVERIFY(file.write(1, "before"));
        QVERIFY(file.write(2, "kept until the boot ends"));
        m_boot.id = QByteArray(16, 'b');
        HandOverFile::Records records;
        QCOMPARE(file.read(&records), HandOverFile::Found::OtherBoot);
        QVERIFY(records.isEmpty());
        QVERIFY(file.write(1, "after"));
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records, (HandOverFile::Records{{1, "after"}}));

        // Without the boot's identity nothing can be told of this boot.
        m_boot.id.clear();
        QCOMPARE(file.read(&records), HandOverFile::Found::OtherBoot);
    }

    // A write cut short damages only the copy it was writing: the other one,
    // the state before that write, is read.
    void damagedCopy_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("newer copy, its records") << 2048 + 100;
        QTest::newRow("newer copy, its checksum") << 2048 + 10;
        QTest::newRow("newer copy, its mark") << 2048;
    }
    void damagedCopy()
    {
        QFETCH(int, offset);
        HandOverFile file(path());
        QVERIFY(file.write(1, "older"));
        QVERIFY(file.write(1, "newer"));
        flipByte(offset);
        HandOverFile::Records records;
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records, (HandOverFile::Records{{1, "older"}}));
        // The next write goes over the damaged copy.
        QVERIFY(file.write(1, "newest"));
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records.value(1), QByteArray("newest"));
        flipByte(100);
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records.value(1), QByteArray("newest"));
    }

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("TLVHOVR1");
        QTest::newRow("zeros") << QByteArray(4096, '\0');
        QTest::newRow("noise") << QByteArray(4096, '\x5a');
    }
    void damagedFile()
    {
        QFETCH(QByteArray, content);
        QFile raw(path());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(content);
        raw.close();
        HandOverFile file(path());
        HandOverFile::Records records;
        QCOMPARE(file.read(&records), HandOverFile::Found::Damaged);
        QVERIFY(file.write(1, "whole again"));
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records.value(1), QByteArray("whole again"));
    }

    // A file that has another name is not written: that name may be a file
    // of any kind that happens to belong to this account.
    void otherNameIsNotWritten()
    {
        const QString other = TestSupport::dataRoot() + "/other";
        QFile::remove(other);
        QFile raw(other);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write("precious");
        raw.close();
        QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()), 0);
        HandOverFile file(path());
        QVERIFY(!file.write(1, "state"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), QByteArray("precious"));
    }

    void notAFile()
    {
        QVERIFY(QDir().mkpath(path()));
        HandOverFile file(path());
        HandOverFile::Records records;
        QCOMPARE(file.read(&records), HandOverFile::Found::Failed);
        QVERIFY(QDir().rmdir(path()));
    }

    // Once made, the file never grows: updates go on where no byte more can
    // be written (a full disk), and a record that does not fit changes
    // nothing.
    void updatesInPlace()
    {
        HandOverFile file(path());
        QVERIFY(file.write(1, "made"));
        {
            const FileSizeLimit full(4096);
            for (int i = 0; i < 5; ++i)
                QVERIFY(file.write(1, QByteArray::number(i)));
        }
        QVERIFY(!file.write(2, QByteArray(HandOverFile::capacity() + 1, 'x')));
        HandOverFile::Records records;
        QCOMPARE(file.read(&records), HandOverFile::Found::ThisBoot);
        QCOMPARE(records, (HandOverFile::Records{{1, "4"}}));
        QVERIFY(file.write(2, QByteArray(HandOverFile::capacity() - 10, 'x')));
    }

private:
    static QString path() { return HandOverFile::pathIn(TestSupport::dataRoot()); }
    static void flipByte(int offset)
    {
        QFile raw(path());
        QVERIFY(raw.open(QIODevice::ReadWrite));
        raw.seek(offset);
        char byte = 0;
        raw.getChar(&byte);
        raw.seek(offset);
        raw.putChar(char(byte ^ 0x01));
    }

    FakeBootClock m_boot;
};

TOLVANE_TEST_MAIN(TestHandOverFile)
#include "tst_handoverfile.moc"
