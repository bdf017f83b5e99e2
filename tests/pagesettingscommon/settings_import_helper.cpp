// settings_import_helper <import file> <export file>
// Sets up a fresh data root, imports the first file, exports to the second.
// Exit code: 0 when both succeeded, 1 when the import failed, 2 the export.
#include "database/database.h"
#include "pagesettingscommon/pagesettingscommon.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tolvane-import"));
    if (argc != 3)
        return 3;
    const QString root = Settings::instance()->dataPath();
    for (const char *folder : {"/cfg", "/data"})
        QDir().mkpath(root + QLatin1String(folder));
    Settings::instance()->init();
    Database::instance()->init();

    PageSettingsCommon page;
    if (!page.settingsImport(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]))))
        return 1;
    if (!page.settingsSaveAs(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2]))))
        return 2;
    return 0;
}
