#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class SettingsPrivate;

// The configuration store: chooses the data root once per process and keeps the
// numbered settings in the INI file <data root>/cfg/config.cfg.
class Settings : public QObject
{
    Q_OBJECT
#ifndef TOLVANE_SERVICE
    // The data root, for the settings page to name.
    Q_PROPERTY(QString dataPath READ dataPath CONSTANT)
#endif
public:
    enum SettingsType {
        LanguageAuto = 0,
        LanguageType = 1,

        EMailEnable = 256,
        EMailSenderName = 257,
        EMailSenderAddress = 258,
        EMailServerAddress = 259,
        EMailServerPort = 260,
        EMailAuthEnable = 261,
        EMailAuthName = 262,
        EMailAuthPassword = 263,
        EMailDailyEnable = 264,
        EMailDailyTime = 265,
        EMailReceiver = 266,
        EMailEncrypt = 267,

        ShutdownEnable = 512,
        ShutdownMainFaultTime = 513,
        ShutdownBattLowTime = 514,
        ShutdownMainFaultCap = 515,
        ShutdownMode = 516,
        ShutdownAutoSave = 517,
        ShutdownUPSOff = 518,
        ShutdownUPSOffTime = 519,
        ShutdownExec = 520,
        ShutdownExecTime = 521,
        ShutdownExecFile = 522,
        ShutdownOsOff = 523,

        UpsCommType = 768,
        UpsBaudRate = 769,
        UpsComPort = 770,
        UpsDataSaveCycle = 771,
    };
    Q_ENUM(SettingsType)

    static Settings *instance();
    ~Settings() override;

    void init();
    // Reads the settings file again when it changed on disk since it was last
    // read (another program saved it); writes nothing.
    void reload();
    QString dataPath() const;

    // The data root rule: programDir when <programDir>/log/info.txt can be
    // created there (it is removed again), else the per-user location. Root
    // takes programDir unprobed when another account can change its log
    // folder (Startup::dataRootRefusal() then refuses it).
    static QString chooseDataPath(const QString &programDir);
    // The folders below the data root that the desktop program makes at start
    // (and an installation beforehand), each above the ones inside it:
    // "/log", "/cfg", ...
    static QStringList dataFolders();

#ifdef TOLVANE_SERVICE
    QVariant getSettings(int type, bool isRaw = false);
#else
    Q_INVOKABLE QVariant getSettings(int type, bool isRaw = false);
    Q_INVOKABLE QVariant getSettings(const QString &name, bool isRaw = false);
    Q_INVOKABLE void setSettings(int type, const QVariant &value, bool isRaw = false);
    Q_INVOKABLE void setSettings(const QString &name, const QVariant &value, bool isRaw = false);
    Q_INVOKABLE void restore();
    // Shows the data root in the desktop's file manager; false when no
    // program to open it was found.
    Q_INVOKABLE bool openPath();
    QString keyName(int type) const;
#endif

signals:
    void settingsChanged();

private:
    explicit Settings(QObject *parent = nullptr);
    Q_DISABLE_COPY(Settings)
    SettingsPrivate *d;
};
