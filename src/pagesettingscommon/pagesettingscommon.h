#pragma once

#include <QJsonObject>
#include <QObject>
#include <QUrl>

class Settings;

// Settings file export, import and restore for the common settings page.
//
// The file is a JSON object: nineteen settings, each as the text the settings
// store keeps in its INI file (the mail password in its coded form), and
// "email/receiver", the recipient addresses as an array of strings. The link
// settings, the command-file settings, the shutdown mode, auto-save and the
// Windows shutdown option are neither exported nor imported.
//
// The three methods report success; after an import or a restore
// settingsChanged() makes the pages and services reload.
class PageSettingsCommon : public QObject
{
    Q_OBJECT
public:
    explicit PageSettingsCommon(QObject *parent = nullptr);
    ~PageSettingsCommon() override;

    // Writes the current configuration to the local file the URL names,
    // atomically and readable by the owner only.
    Q_INVOKABLE bool settingsSaveAs(const QUrl &file);
    // Reads a file in the export form and stores its values and recipients.
    // A file that is not in that form changes nothing.
    Q_INVOKABLE bool settingsImport(const QUrl &file);
    // Restores the defaults and empties the recipient list.
    Q_INVOKABLE bool settingsRestore();

    // The folder in which the interface's file dialogs open: the user's
    // desktop folder, or the home folder where there is no desktop folder.
    Q_INVOKABLE QUrl desktopFolder() const;
    // The file URL of a local file that exists (any character of its path
    // kept as part of the path); an empty URL where there is no such file.
    Q_INVOKABLE QUrl existingFileUrl(const QString &path) const;

    // One setting, raw, as text under its key name.
    static void exportSetting(Settings *settings, QJsonObject &json, int type);
    static void importSetting(Settings *settings, const QJsonObject &json, int type);

signals:
    void settingsChanged();
};
