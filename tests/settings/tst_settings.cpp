#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kDefaultLines = {
    "[email]",
    "authEnable=false",
    "authName=",
    "authPasswd=",
    "dailyEnable=false",
    "dailyTime=12:00:00",
    "enable=false",
    "encrypt=0",
    "serverAddr=",
    "serverPort=25",
    "userAddr=",
    "userName=",
    "",
    "[language]",
    "auto=true",
    "type=0",
    "",
    "[shutdown]",
    "UPSOff=false",
    "UPSOffTime=1",
    "autoSave=false",
    "battLowTime=0",
    "enable=false",
    "execEnable=false",
    "execFile=",
    "execTime=1",
    "mainFaultCapacity=1",
    "mainFaultTime=0",
    "osOff=false",
    "shutdownMode=0",
    "",
    "[ups]",
    "baudRate=2400",
    "comPort=",
    "commType=0",
    "saveCycle=60",
};

QString configPath() { return TestSupport::dataRoot() + "/cfg/config.cfg"; }

QStringList configLines()
{
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeConfig(const QByteArray &text)
{
    QDir().mkpath(TestSupport::dataRoot() + "/cfg");
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

int fileMode(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QFile::remove(configPath());
    }

    void firstStartWritesTheDefaults()
    {
        // No cfg/ folder yet either: the first sync makes both.
        QDir(TestSupport::dataRoot() + "/cfg").removeRecursively();
        Settings::instance()->init();
        QCOMPARE(configLines(), kDefaultLines);
        int keys = 0;
        for (const QString &line : kDefaultLines)
            keys += line.contains('=') ? 1 : 0;
        QCOMPARE(keys, 29);
        QVERIFY(!Settings::instance()->getSettings(Settings::EMailReceiver).isValid());
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsBaudRate).toInt(), 2400);
        QCOMPARE(Settings::instance()->getSettings(Settings::EMailDailyTime).toString(), QStringLiteral("12:00:00"));
    }

    // The file holds the coded mail password: owner-only whatever the umask,
    // from its first write on; a file with wider rights is tightened when it
    // is next written.
    void fileIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<QByteArray>("earlier"); // empty: no file yet
        QTest::addColumn<int>("earlierMode");
        QTest::newRow("first start") << true << QByteArray() << 0;
        QTest::newRow("first start, no cfg/ yet") << false << QByteArray() << 0;
        QTest::newRow("earlier file, 0644") << true << QByteArray("[ups]\nbaudRate=9600\n") << 0644;
        QTest::newRow("earlier file, 0666") << true << QByteArray("[ups]\nbaudRate=9600\n") << 0666;
    }
    void fileIsOwnerOnly()
    {
        QFETCH(bool, withFolder);
        QFETCH(QByteArray, earlier);
        QFETCH(int, earlierMode);
        QDir(TestSupport::dataRoot() + "/cfg").removeRecursively();
        if (withFolder)
            QVERIFY(QDir().mkpath(TestSupport::dataRoot() + "/cfg"));
        if (!earlier.isEmpty()) {
            writeConfig(earlier);
            QCOMPARE(::chmod(QFile::encodeName(configPath()).constData(), mode_t(earlierMode)), 0);
        }
        const mode_t umaskBefore = ::umask(0);
        Settings::instance()->init();
        Settings::instance()->setSettings(Settings::EMailAuthPassword, "secret");
        ::umask(umaskBefore);
        QCOMPARE(fileMode(configPath()), 0600);
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsBaudRate).toInt(), earlier.isEmpty() ? 2400 : 9600);
    }

    void partialFileGainsOnlyMissingKeys()
    {
        writeConfig("[ups]\nbaudRate=9600\nsaveCycle=banana\n[foreign]\nkey=kept\n");
        Settings::instance()->init();
        QSettings file(configPath(), QSettings::IniFormat);
        QCOMPARE(file.value("ups/baudRate").toInt(), 9600);
        QCOMPARE(file.value("ups/saveCycle").toString(), QStringLiteral("banana"));
        QCOMPARE(file.value("foreign/key").toString(), QStringLiteral("kept"));
        QCOMPARE(file.allKeys().size(), 29 + 1);
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsDataSaveCycle).toInt(), 0);
    }

    // A value that QSettings would read with QDataStream unsafely, under any
    // key and in any form of writing it, is taken as missing: it leaves the
    // file, a key of the table gets its default in its place, and one log
    // line names it. The file's other values stay as they were.
    void unreadableValuesAreTakenAsMissing_data()
    {
        QTest::addColumn<QByteArray>("damaged");  // lines after "[ups]\nbaudRate=9600\n"
        QTest::addColumn<QStringList>("keys");    // the keys named in the log
        const QStringList saveCycle{"ups/saveCycle"};
        // A list of byte arrays that claims 811 million items (std::bad_alloc).
        const QByteArray list = "@Variant(\\0\\0\\0\\x31\\x30\\x5f\\x32)";
        QTest::newRow("list of byte arrays") << "saveCycle=" + list + "\n" << saveCycle;
        QTest::newRow("list of values") << QByteArray("saveCycle=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n") << saveCycle;
        QTest::newRow("list of texts") << QByteArray("saveCycle=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n") << saveCycle;
        QTest::newRow("map") << QByteArray("saveCycle=@Variant(\\0\\0\\0\\b\\x7f\\xff\\xff\\xff)\n") << saveCycle;
        QTest::newRow("picture") << QByteArray("saveCycle=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\x1)\n") << saveCycle;
        QTest::newRow("user type") << QByteArray("saveCycle=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4QFoo\\0)\n") << saveCycle;
        QTest::newRow("no type") << QByteArray("saveCycle=@Variant(\\0\\0)\n") << saveCycle;
        QTest::newRow("date-time in a named zone")
            << QByteArray("saveCycle=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x80\\0\\0\\0\\0\\0\\x3\\0\\0\\0\\bEtc/UTC)\n") << saveCycle;
        QTest::newRow("'@' escaped in hex") << "saveCycle=\\x40" + list.mid(1) + "\n" << saveCycle;
        QTest::newRow("'@' escaped in octal") << "saveCycle=\\100" + list.mid(1) + "\n" << saveCycle;
        QTest::newRow("quoted, with blanks") << "saveCycle= \"" + list + "\" \n" << saveCycle;
        QTest::newRow("item of a list") << "saveCycle=a, " + list + "\n" << saveCycle;
        QTest::newRow("key escaped") << "save%43ycle=" + list + "\n" << saveCycle;
        QTest::newRow("twice") << "saveCycle=" + list + "\nsaveCycle=" + list + "\n" << saveCycle;
        QTest::newRow("key outside the table") << "[foreign]\nkey=" + list + "\n" << QStringList{"foreign/key"};
        QTest::newRow("before any section") << "x=1\n[General]\nfree=" + list + "\n"
                                            << QStringList{"free"};
        QTest::newRow("two keys") << "comPort=" + list + "\n[shutdown]\nexecFile=" + list + "\n"
                                  << QStringList{"ups/comPort", "shutdown/execFile"};
        QTest::newRow("plain values") << QByteArray("commType=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n"
                                                    "saveCycle=\"@Variant(\\0\\0\\0\\x31\"\n"
                                                    "[shutdown]\nexecFile=@@Variant(kept)\n")
                                      << QStringList();
    }
    void unreadableValuesAreTakenAsMissing()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QStringList, keys);
        writeConfig("[ups]\nbaudRate=9600\n" + damaged);
        MessageCatcher log;
        Settings *settings = Settings::instance();
        settings->init();

        QStringList named;
        for (const QString &line : log.texts()) {
            if (line.contains(" cannot be read; it is taken as missing"))
                named << line.section(QLatin1Char(' '), 3, 3);
        }
        QCOMPARE(named, keys);
        QCOMPARE(settings->getSettings(Settings::UpsBaudRate).toInt(), 9600);
        QSettings file(configPath(), QSettings::IniFormat);
        if (keys.isEmpty()) {
            QCOMPARE(file.value("ups/commType").toInt(), 1);
            QCOMPARE(file.value("shutdown/execFile").toString(), QStringLiteral("@Variant(kept)"));
            return;
        }
        QCOMPARE(settings->getSettings(Settings::UpsDataSaveCycle).toInt(), 60);
        QCOMPARE(settings->getSettings(Settings::UpsComPort).toString(), QString());
        QCOMPARE(settings->getSettings(Settings::ShutdownExecFile).toString(), QString());
        QCOMPARE(file.allKeys().size(), 29 + (damaged.startsWith("x=1") ? 1 : 0));
        QVERIFY(!QFile(configPath()).open(QIODevice::ReadOnly) || !configLines().join('\n').contains("Variant"));

        // A second start finds nothing more to say.
        MessageCatcher again;
        settings->init();
        QVERIFY2(again.texts().isEmpty(), qPrintable(again.texts().join('\n')));
    }

    // The file is damaged while the program runs (a hand edit): the next
    // write leaves the value out and names it once; the store goes on.
    void damagedWhileRunning()
    {
        Settings *settings = Settings::instance();
        settings->init();
        {
            QFile file(configPath());
            QVERIFY(file.open(QIODevice::Append));
            file.write("[extra]\nbad=@Variant(\\0\\0\\0\\x31\\x30\\x5f\\x32)\n");
        }
        MessageCatcher log;
        settings->setSettings(Settings::UpsBaudRate, 4800);
        settings->setSettings(Settings::UpsDataSaveCycle, 5);
        QCOMPARE(log.texts().filter(" cannot be read; it is taken as missing").size(), 1);
        QVERIFY(log.contains(QtWarningMsg, "The value of extra/bad in "));
        QSettings file(configPath(), QSettings::IniFormat);
        QCOMPARE(file.value("ups/baudRate").toInt(), 4800);
        QCOMPARE(file.value("ups/saveCycle").toInt(), 5);
        QVERIFY(!file.contains("extra/bad"));
        QCOMPARE(fileMode(configPath()), 0600);
    }

    // Damaged while the program runs and held by another writer's lock for
    // longer than a write waits: the value set goes to a private copy, and
    // QSettings' own later sync reads nothing it cannot read.
    void damagedWhileRunningAndLocked()
    {
        Settings *settings = Settings::instance();
        settings->init();
        {
            QFile file(configPath());
            QVERIFY(file.open(QIODevice::Append));
            file.write("[extra]\nbad=@Variant(\\0\\0\\0\\x31\\x30\\x5f\\x32)\n");
        }
        const QStringList damaged = configLines();
        QLockFile otherWriter(configPath() + QStringLiteral(".lock"));
        QVERIFY(otherWriter.lock());
        MessageCatcher log;
        settings->setSettings(Settings::UpsBaudRate, 4800);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(log.texts().filter("The value of extra/bad in ").size(), 1);
        QVERIFY(log.contains(QtWarningMsg, "the settings of this run are not kept"));
        QCOMPARE(settings->getSettings(Settings::UpsBaudRate).toInt(), 4800);
        QCOMPARE(configLines(), damaged);
        otherWriter.unlock();
        settings->init();
    }

    // A file far larger than settings take is not read at all.
    void oversizedFile()
    {
        QByteArray text = "[ups]\nbaudRate=9600\n[filler]\n";
        text += QByteArray(17 * 1024 * 1024, ';');
        writeConfig(text);
        MessageCatcher log;
        Settings::instance()->init();
        QVERIFY(log.contains(QtWarningMsg, "far more than settings take; all its values are taken as missing"));
        QCOMPARE(configLines(), kDefaultLines);
    }

    void unknownTypesAndNames()
    {
        Settings *settings = Settings::instance();
        settings->init();
        QVERIFY(!settings->getSettings(5).isValid());
        QVERIFY(!settings->getSettings(-1).isValid());
        QCOMPARE(settings->keyName(769), QStringLiteral("ups/baudRate"));
        QCOMPARE(settings->keyName(5), QString());

        // A file time well in the past: any write would move it to now.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile file(configPath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(before, QFileDevice::FileModificationTime));
        }
        settings->setSettings(5, 42);
        QCOMPARE(QFileInfo(configPath()).lastModified(), before);

        settings->setSettings(QStringLiteral("extra/thing"), 7);
        QCOMPARE(settings->getSettings(QStringLiteral("extra/thing")).toInt(), 7);
        settings->restore();
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value("extra/thing").toInt(), 7);
    }

    void writingTheStoredValueStillSyncs()
    {
        Settings *settings = Settings::instance();
        settings->init();
        settings->setSettings(Settings::UpsBaudRate, 2400);
        // Edit the file behind the store's back; an unchanged write syncs and
        // so takes the edit in, as the file is re-read at each sync.
        QSettings other(configPath(), QSettings::IniFormat);
        other.setValue("ups/saveCycle", 120);
        other.sync();
        settings->setSettings(Settings::UpsBaudRate, 2400);
        QCOMPARE(settings->getSettings(Settings::UpsDataSaveCycle).toInt(), 120);
    }

    void passwordIsStoredCoded()
    {
        Settings *settings = Settings::instance();
        settings->init();
        settings->setSettings(Settings::EMailAuthPassword, QStringLiteral("secret"));
        QVERIFY(configLines().contains(QStringLiteral("authPasswd=\"@ByteArray(hzbPijlW9CmZvzPjmkZ/7w==)\"")));
        QCOMPARE(settings->getSettings(Settings::EMailAuthPassword).toString(), QStringLiteral("secret"));
        QCOMPARE(settings->getSettings(Settings::EMailAuthPassword, true).toByteArray(),
                 QByteArray("hzbPijlW9CmZvzPjmkZ/7w=="));

        // The raw path moves the stored form unchanged (settings import).
        settings->setSettings(Settings::EMailAuthPassword, QStringLiteral("hzbPijlW9CmZvzPjmkZ/7w=="), true);
        QCOMPARE(settings->getSettings(Settings::EMailAuthPassword).toString(), QStringLiteral("secret"));

        settings->setSettings(Settings::EMailAuthPassword, QString());
        QVERIFY(configLines().contains(QStringLiteral("authPasswd=@ByteArray()")));
        QCOMPARE(settings->getSettings(Settings::EMailAuthPassword).toString(), QString());
    }

    void restoreKeepsLinkTypeAndPort()
    {
        Settings *settings = Settings::instance();
        settings->init();
        settings->setSettings(Settings::UpsCommType, 1);
        settings->setSettings(Settings::UpsComPort, QStringLiteral("/dev/ttyS3"));
        settings->setSettings(Settings::UpsBaudRate, 9600);
        settings->setSettings(Settings::UpsDataSaveCycle, 10);
        settings->setSettings(Settings::EMailAuthPassword, QStringLiteral("secret"));
        settings->setSettings(Settings::LanguageAuto, false);
        settings->restore();

        QCOMPARE(settings->getSettings(Settings::UpsCommType).toInt(), 1);
        QCOMPARE(settings->getSettings(Settings::UpsComPort).toString(), QStringLiteral("/dev/ttyS3"));
        QCOMPARE(settings->getSettings(Settings::UpsBaudRate).toInt(), 2400);
        QCOMPARE(settings->getSettings(Settings::UpsDataSaveCycle).toInt(), 60);
        QCOMPARE(settings->getSettings(Settings::LanguageAuto).toBool(), true);
        QVERIFY(configLines().contains(QStringLiteral("authPasswd=")));
        QVERIFY(!configLines().contains(QStringLiteral("receiver=")));
    }

    void dataRootChoice()
    {
        QTemporaryDir programDir;
        // No log/ folder: the per-user location, and nothing is created.
        QCOMPARE(Settings::chooseDataPath(programDir.path()), TestSupport::dataRoot());
        QVERIFY(!QDir(programDir.path() + "/log").exists());

        // A writable log/ folder: the program directory; a probe file that
        // was there before is gone afterwards.
        QVERIFY(QDir().mkdir(programDir.path() + "/log"));
        QFile stale(programDir.path() + "/log/info.txt");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        QCOMPARE(Settings::chooseDataPath(programDir.path()), programDir.path());
        QVERIFY(!QFile::exists(programDir.path() + "/log/info.txt"));

        // The probe is made new, never through a link: a link at its name
        // is removed, and the file it points to is neither emptied nor made.
        const QString elsewhere = programDir.path() + "/elsewhere";
        QVERIFY(QDir().mkdir(elsewhere));
        QFile kept(elsewhere + "/kept.txt");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        for (const QString &target : {elsewhere + "/kept.txt", elsewhere + "/made.txt"}) {
            QVERIFY(QFile::link(target, programDir.path() + "/log/info.txt"));
            QCOMPARE(Settings::chooseDataPath(programDir.path()), programDir.path());
            QVERIFY(!QFileInfo(programDir.path() + "/log/info.txt").isSymLink());
            QVERIFY(!QFileInfo::exists(programDir.path() + "/log/info.txt"));
        }
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{"kept.txt"});
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        kept.close();

        // A log/ that is a link is not the program directory's own folder.
        QVERIFY(QDir(programDir.path() + "/log").removeRecursively());
        QVERIFY(QFile::link(elsewhere, programDir.path() + "/log"));
        QCOMPARE(Settings::chooseDataPath(programDir.path()), TestSupport::dataRoot());
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{"kept.txt"});
        QVERIFY(QFile::remove(programDir.path() + "/log"));
        QVERIFY(QDir().mkdir(programDir.path() + "/log"));

        // A log/ folder that cannot be written (as a user other than root).
        if (::geteuid() != 0) {
            QFile::setPermissions(programDir.path() + "/log", QFile::ReadOwner | QFile::ExeOwner);
            QCOMPARE(Settings::chooseDataPath(programDir.path()), TestSupport::dataRoot());
        }
    }
};

TOLVANE_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
