#include "common/testsupport.h"
#include "settings/settings.h"

#include <QMetaMethod>
#include <QSettings>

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
