#include "common/testsupport.h"
#include "settings/settings.h"

#include <QMetaMethod>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

// The service build of the store: it only reads and fills in missing defaults.
class TestSettingsService : public QObject
{
    Q_OBJECT
private slots:
    void fillsDefaultsAndReads()
    {
        QDir().mkpath(TestSupport::dataRoot() + "/cfg");
        {
            QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
            file.setValue("email/serverPort", 2525);
            file.setValue("email/authPasswd", QByteArray("hzbPijlW9CmZvzPjmkZ/7w=="));
        }
        Settings *settings = Settings::instance();
        settings->init();
        QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
        QCOMPARE(file.allKeys().size(), 29);
        QCOMPARE(settings->getSettings(Settings::EMailServerPort).toInt(), 2525);
        QCOMPARE(settings->getSettings(Settings::EMailAuthPassword).toString(), QStringLiteral("secret"));
        QCOMPARE(settings->getSettings(Settings::ShutdownExecTime).toInt(), 1);
    }

    // Filling in the defaults leaves the file owner-only whatever the umask,
    // and a file of the desktop program's user (the service runs as root)
    // stays that user's.
    void filledInFileIsOwnerOnly_data()
    {
        QTest::addColumn<int>("owner"); // -1: this process's user
        QTest::newRow("own file") << -1;
        QTest::newRow("another user's file") << 65534;
    }
    void filledInFileIsOwnerOnly()
    {
        QFETCH(int, owner);
        if (owner >= 0 && geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString path = TestSupport::dataRoot() + "/cfg/config.cfg";
        QDir().mkpath(TestSupport::dataRoot() + "/cfg");
        QFile::remove(path);
        const mode_t umaskBefore = ::umask(0);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[email]\nserverPort=2525\n");
        }
        const QByteArray name = QFile::encodeName(path);
        if (owner >= 0)
            QCOMPARE(::chown(name.constData(), uid_t(owner), gid_t(owner)), 0);
        Settings::instance()->init();
        ::umask(umaskBefore);
        struct stat status;
        QCOMPARE(::stat(name.constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), 0600);
        QCOMPARE(status.st_uid, owner >= 0 ? uid_t(owner) : geteuid());
        QCOMPARE(QSettings(path, QSettings::IniFormat).allKeys().size(), 29);
    }

    // Another program rewrites the file: the store goes on answering from what
    // it read until reload(), which takes the file in as it stands and writes
    // nothing back (no defaults for keys the other program left out).
    void reloadTakesInTheRewrittenFile()
    {
        Settings *settings = Settings::instance();
        settings->init();
        const QString path = TestSupport::dataRoot() + "/cfg/config.cfg";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[ups]\ncomPort=/dev/ttyUSB7\nsaveCycle=5\n");
        file.close();
        const QByteArray written = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QCOMPARE(settings->getSettings(Settings::UpsComPort).toString(), QString());
        settings->reload();
        QCOMPARE(settings->getSettings(Settings::UpsComPort).toString(), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(settings->getSettings(Settings::UpsDataSaveCycle).toInt(), 5);
        QVERIFY(!settings->getSettings(Settings::EMailServerPort).isValid());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), written);
    }

    void offersNothingToTheInterface()
    {
        const QMetaObject *meta = Settings::instance()->metaObject();
        QCOMPARE(meta->methodCount() - meta->methodOffset(), 1);
        QCOMPARE(meta->method(meta->methodOffset()).name(), QByteArray("settingsChanged"));
        QCOMPARE(meta->enumerator(meta->indexOfEnumerator("SettingsType")).keyCount(), 30);
    }
};

TOLVANE_TEST_MAIN(TestSettingsService)
#include "tst_settings_service.moc"
