#include "settings/settings.h"

#include "log/logcategories.h"
#include "log/writehealth.h"
#include "platform/pathtrust.h"
#include "settings/passwordcoding.h"
#include "settings/unreadablevalues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TOLVANE_SERVICE
#include <QDesktopServices>
#include <QUrl>
#endif

namespace {

using Coder = std::function<QVariant(const QVariant &)>;

struct KeyDefault {
    int type;
    const char *key;
    QVariant value;  // invalid: the key has no default and is never written
};

// The key table in ascending order of type.
const QList<KeyDefault> &keyTable()
{
    static const QList<KeyDefault> table = {
        {Settings::LanguageAuto, "language/auto", true},
        {Settings::LanguageType, "language/type", 0},
        {Settings::EMailEnable, "email/enable", false},
        {Settings::EMailSenderName, "email/userName", QString()},
        {Settings::EMailSenderAddress, "email/userAddr", QString()},
        {Settings::EMailServerAddress, "email/serverAddr", QString()},
        {Settings::EMailServerPort, "email/serverPort", 25},
        {Settings::EMailAuthEnable, "email/authEnable", false},
        {Settings::EMailAuthName, "email/authName", QString()},
        {Settings::EMailAuthPassword, "email/authPasswd", QString()},
        {Settings::EMailDailyEnable, "email/dailyEnable", false},
        {Settings::EMailDailyTime, "email/dailyTime", QStringLiteral("12:00:00")},
        {Settings::EMailReceiver, "email/receiver", QVariant()},
        {Settings::EMailEncrypt, "email/encrypt", 0},
        {Settings::ShutdownEnable, "shutdown/enable", false},
        {Settings::ShutdownMainFaultTime, "shutdown/mainFaultTime", 0},
        {Settings::ShutdownBattLowTime, "shutdown/battLowTime", 0},
        {Settings::ShutdownMainFaultCap, "shutdown/mainFaultCapacity", 1},
        {Settings::ShutdownMode, "shutdown/shutdownMode", 0},
        {Settings::ShutdownAutoSave, "shutdown/autoSave", false},
        {Settings::ShutdownUPSOff, "shutdown/UPSOff", false},
        {Settings::ShutdownUPSOffTime, "shutdown/UPSOffTime", 1},
        {Settings::ShutdownExec, "shutdown/execEnable", false},
        {Settings::ShutdownExecTime, "shutdown/execTime", 1},
        {Settings::ShutdownExecFile, "shutdown/execFile", QString()},
        {Settings::ShutdownOsOff, "shutdown/osOff", false},
        {Settings::UpsCommType, "ups/commType", 0},
        {Settings::UpsBaudRate, "ups/baudRate", 2400},
        {Settings::UpsComPort, "ups/comPort", QString()},
        {Settings::UpsDataSaveCycle, "ups/saveCycle", 60},
    };
    return table;
}

// A settings file holds a few hundred bytes; one far larger is not one, and
// QSettings would read it whole into memory.
const qint64 kLargestFile = 16 * 1024 * 1024;

} // namespace

class SettingsPrivate
{
public:
    explicit SettingsPrivate(Settings *owner);
    ~SettingsPrivate() { delete settings; }

    QVariant read(const QString &key, bool isRaw) const;
    void write(const QString &key, const QVariant &value, bool isRaw);
    void writeDefaults(bool onlyMissing, const QList<int> &skipped);
    void open();
    void openPrivateCopy(const QByteArray &cleanText);
    void keepReadable();
    void sync();
    void replaceFile(const std::function<void()> &write);
    bool removeUnreadableValues(QByteArray *cleanText);
    // Whether QSettings may read its file as it stands now (it reads it again
    // at a sync when it changed on disk): not while the file holds a value it
    // cannot read.
    bool mayRead();

    Settings *q;
    QString dataPath;
    QString configPath;
    QSettings *settings = nullptr;
    // Where the settings of this run are kept instead of configPath when that
    // file held values QSettings cannot read and could not be rewritten
    // without them.
    std::unique_ptr<QTemporaryDir> privateCopy;
    // The keys whose values were found unreadable, each logged once.
    QSet<QString> unreadableKeys;
    WriteHealth rewrites{lcSettings, QStringLiteral("the settings file without the values that cannot be read")};
    QMap<int, QString> keyNames;
    QMap<QString, Coder> encoders;
    QMap<QString, Coder> decoders;
};

SettingsPrivate::SettingsPrivate(Settings *owner)
    : q(owner)
{
    dataPath = Settings::chooseDataPath(QCoreApplication::applicationDirPath());
    configPath = dataPath + QStringLiteral("/cfg/config.cfg");

    for (const KeyDefault &entry : keyTable())
        keyNames.insert(entry.type, QString::fromLatin1(entry.key));

    const QString passwordKey = keyNames.value(Settings::EMailAuthPassword);
    encoders.insert(passwordKey, encodePassword);
    decoders.insert(passwordKey, decodePassword);
}

QVariant SettingsPrivate::read(const QString &key, bool isRaw) const
{
    if (!settings || !settings->contains(key))
        return QVariant();
    const QVariant stored = settings->value(key);
    const auto decoder = decoders.constFind(key);
    if (isRaw || decoder == decoders.constEnd())
        return stored;
    return (*decoder)(stored);
}

void SettingsPrivate::write(const QString &key, const QVariant &value, bool isRaw)
{
    if (!settings)
        return;
    keepReadable();
    const auto encoder = encoders.constFind(key);
    settings->setValue(key, (isRaw || encoder == encoders.constEnd()) ? value : (*encoder)(value));
    sync();
}

void SettingsPrivate::writeDefaults(bool onlyMissing, const QList<int> &skipped)
{
    if (!settings)
        return;
    keepReadable();
    for (const KeyDefault &entry : keyTable()) {
        if (!entry.value.isValid() || skipped.contains(entry.type))
            continue;
        const QString key = QString::fromLatin1(entry.key);
        if (onlyMissing && settings->contains(key))
            continue;
        settings->setValue(key, entry.value);
    }
    sync();
}

// QSettings opens the file at configPath, or a private copy of it without
// the values it cannot read when the file itself cannot be rewritten without
// them.
void SettingsPrivate::open()
{
    privateCopy.reset();
    QByteArray cleanText;
    if (removeUnreadableValues(&cleanText))
        settings = new QSettings(configPath, QSettings::IniFormat);
    else
        openPrivateCopy(cleanText);
}

// QSettings works on a private copy of cleanText; the settings of this run
// are not kept.
void SettingsPrivate::openPrivateCopy(const QByteArray &cleanText)
{
    privateCopy = std::make_unique<QTemporaryDir>();
    QString path = privateCopy->filePath(QStringLiteral("config.cfg"));
    QSaveFile copy(path);
    if (!privateCopy->isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(cleanText) != cleanText.size()
        || !copy.flush() || !copy.commit())
        path.clear();  // QSettings then keeps the settings in memory alone
    qCWarning(lcSettings, "%s cannot be rewritten without the values that cannot be read; the settings of "
                          "this run are not kept",
              qPrintable(configPath));
    settings = new QSettings(path, QSettings::IniFormat);
}

// A value set makes QSettings read its file again at the next sync, also
// at one of its own from the event loop or its destructor, which no caller
// can hold back. So before a value is set, a file that holds values QSettings
// cannot read and that cannot be rewritten without them is left for a
// private copy (nothing is pending yet, so the old object reads nothing).
void SettingsPrivate::keepReadable()
{
    QByteArray cleanText;
    if (privateCopy || removeUnreadableValues(&cleanText))
        return;
    delete settings;
    openPrivateCopy(cleanText);
}

void SettingsPrivate::sync()
{
    if (privateCopy)
        settings->sync();
    else
        replaceFile([this] { settings->sync(); });
}

// Runs write, which replaces the settings file as a whole. The file holds the
// mail password, coded with a key that ships with the program, so only its
// owner may read it. A new file is made owner-only before the first write,
// and a file with wider rights is tightened now: QSettings and QSaveFile keep
// the rights of the file they replace, and would give a new file the rights
// the umask leaves.
void SettingsPrivate::replaceFile(const std::function<void()> &write)
{
    const QByteArray path = QFile::encodeName(configPath);
    int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(configPath).path()))
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    struct stat before;
    const bool known = fd >= 0 && ::fstat(fd, &before) == 0;
    if (known && (before.st_mode & 077) != 0)
        ::fchmod(fd, before.st_mode & 0700);
    if (fd >= 0)
        ::close(fd);

    write();

    // The replaced file was another user's (the desktop program's, when the
    // service runs as root): that user can still read it.
    if (known && ::geteuid() == 0 && before.st_uid != 0 && ::chown(path.constData(), before.st_uid, before.st_gid) != 0)
        qCWarning(lcSettings, "%s could not be given back to user %u: %s", path.constData(), unsigned(before.st_uid),
                  qPrintable(qt_error_string(errno)));
}

// Takes the values QSettings cannot read out of the file before QSettings
// reads it, each named once in the log: they are missing afterwards, as if
// never written. cleanText receives the file's text without them. False when
// the file held such values and could not be rewritten.
bool SettingsPrivate::removeUnreadableValues(QByteArray *cleanText)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;  // QSettings cannot read it either
    UnreadableValues::Scan scan;
    if (file.size() > kLargestFile) {
        // Nothing of it is read: all its values are missing.
        scan.keys << QStringLiteral("*");
        if (!unreadableKeys.contains(scan.keys.first()))
            qCWarning(lcSettings, "%s is %lld bytes long, far more than settings take; all its values are taken as "
                                  "missing",
                      qPrintable(configPath), file.size());
    } else {
        scan = UnreadableValues::remove(file.readAll());
        if (file.error() != QFileDevice::NoError)
            return true;
        for (const QString &key : qAsConst(scan.keys)) {
            if (!unreadableKeys.contains(key))
                qCWarning(lcSettings, "The value of %s in %s cannot be read; it is taken as missing", qPrintable(key),
                          qPrintable(configPath));
        }
    }
    file.close();
    *cleanText = scan.text;
    if (scan.keys.isEmpty())
        return true;
    for (const QString &key : qAsConst(scan.keys))
        unreadableKeys.insert(key);

    // Under QSettings' own lock, so that another program's QSettings does
    // not write the file meanwhile.
    QLockFile lock(configPath + QStringLiteral(".lock"));
    bool written = false;
    QString error = QStringLiteral("the file is locked");
    if (lock.tryLock(10000)) {
        replaceFile([&] {
            QSaveFile rewritten(configPath);
            written = rewritten.open(QIODevice::WriteOnly) && rewritten.write(scan.text) == scan.text.size()
                      && rewritten.flush() && rewritten.commit();
            error = rewritten.errorString();
        });
    }
    return rewrites.report(written, error);
}

bool SettingsPrivate::mayRead()
{
    QByteArray cleanText;
    return privateCopy || removeUnreadableValues(&cleanText);
}

Settings::Settings(QObject *parent)
    : QObject(parent)
    , d(new SettingsPrivate(this))
{
}

Settings::~Settings()
{
    delete d;
}

Settings *Settings::instance()
{
    // Never destroyed: the message handler reaches the store on every message,
    // up to the very end of the process.
    static Settings *store = new Settings;
    return store;
}

QString Settings::chooseDataPath(const QString &programDir)
{
    // The probe is made new in the program directory's own log folder and
    // removed: it never follows a link (log/ itself included) nor empties a
    // file. A probe left there before is removed first.
    bool writable = false;
    const int log = ::open(QFile::encodeName(programDir + QStringLiteral("/log")).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (log >= 0) {
        if (::geteuid() == 0 && PathTrust::changeableByOthers(programDir + QStringLiteral("/log")).isFault()) {
            // Root could write there, but makes no file, not even the probe,
            // where another account could take it over or has put its own:
            // the folder is the data root unprobed, and the start refuses it.
            writable = true;
        } else {
            const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            int probe = ::openat(log, "info.txt", flags, 0600);
            if (probe < 0 && errno == EEXIST && ::unlinkat(log, "info.txt", 0) == 0)
                probe = ::openat(log, "info.txt", flags, 0600);
            if (probe >= 0) {
                writable = true;
                ::close(probe);
                ::unlinkat(log, "info.txt", 0);
            }
        }
        ::close(log);
    }
    return writable ? programDir : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QStringList Settings::dataFolders()
{
    return {QStringLiteral("/log"), QStringLiteral("/cfg"), QStringLiteral("/data"), QStringLiteral("/data/self_test"),
            QStringLiteral("/log/output")};
}

void Settings::init()
{
    delete d->settings;
    d->unreadableKeys.clear();
    d->open();
    d->writeDefaults(true, {EMailReceiver});
}

void Settings::reload()
{
    // Nothing of this process is pending (every write syncs at once), so the
    // sync only takes in the file as it now stands.
    if (d->settings && d->mayRead())
        d->settings->sync();
}

QString Settings::dataPath() const
{
    return d->dataPath;
}

QVariant Settings::getSettings(int type, bool isRaw)
{
    const auto key = d->keyNames.constFind(type);
    if (key == d->keyNames.constEnd())
        return QVariant();
    return d->read(*key, isRaw);
}

// Reading by name and writing, which the desktop program alone has.
#ifndef TOLVANE_SERVICE
QVariant Settings::getSettings(const QString &name, bool isRaw)
{
    return d->read(name, isRaw);
}

void Settings::setSettings(int type, const QVariant &value, bool isRaw)
{
    const auto key = d->keyNames.constFind(type);
    if (key == d->keyNames.constEnd())
        return;
    d->write(*key, value, isRaw);
}

void Settings::setSettings(const QString &name, const QVariant &value, bool isRaw)
{
    d->write(name, value, isRaw);
}

void Settings::restore()
{
    d->writeDefaults(false, {EMailReceiver, UpsCommType, UpsComPort});
}

bool Settings::openPath()
{
    // fromLocalFile gives a valid file URL for any local path. Qt hands it to
    // the desktop's opener (xdg-open, from xdg-utils); without one it only
    // warns in the log, so the page tells the user.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(d->dataPath));
}

QString Settings::keyName(int type) const
{
    return d->keyNames.value(type);
}
#endif
