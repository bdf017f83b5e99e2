#include "pagesettingscommon/pagesettingscommon.h"

#include "database/database.h"
#include "log/logcategories.h"
#include "models/listmodelemailuser.h"
#include "platform/cappedfile.h"
#include "serviceemail/mailaddress.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>

#include <unistd.h>

namespace {

// The settings of the file, in the order they are written and read; the
// recipients come between the two groups.
const int kMailAndLanguageSettings[] = {
    Settings::LanguageAuto,       Settings::LanguageType,     Settings::EMailEnable,
    Settings::EMailSenderName,    Settings::EMailSenderAddress, Settings::EMailEncrypt,
    Settings::EMailServerAddress, Settings::EMailServerPort,  Settings::EMailAuthEnable,
    Settings::EMailAuthName,      Settings::EMailAuthPassword, Settings::EMailDailyEnable,
    Settings::EMailDailyTime,
};
const int kShutdownSettings[] = {
    Settings::ShutdownEnable,       Settings::ShutdownMainFaultTime, Settings::ShutdownBattLowTime,
    Settings::ShutdownMainFaultCap, Settings::ShutdownUPSOff,        Settings::ShutdownUPSOffTime,
};

const QLatin1String kReceiverKey("email/receiver");

// A settings file is a few kilobytes; anything far larger is not one.
const qint64 kMaxFileSize = 1024 * 1024;

QString recipientTable()
{
    return Database::tableName(Database::TableEMailUser);
}

// Why the document is not in the export form, or an empty text when it is.
QString exportFormProblem(Settings *settings, const QJsonDocument &document)
{
    if (!document.isObject())
        return QStringLiteral("the top level is not an object");
    const QJsonObject json = document.object();
    QStringList keys;
    for (int type : kMailAndLanguageSettings)
        keys << settings->keyName(type);
    for (int type : kShutdownSettings)
        keys << settings->keyName(type);
    for (const QString &key : qAsConst(keys)) {
        if (!json.value(key).isString())
            return QStringLiteral("\"%1\" is missing or not a string").arg(key);
    }
    const QJsonValue receivers = json.value(kReceiverKey);
    if (!receivers.isArray())
        return QStringLiteral("\"%1\" is missing or not an array").arg(kReceiverKey);
    const QJsonArray addresses = receivers.toArray();
    for (const QJsonValue &address : addresses) {
        if (!address.isString())
            return QStringLiteral("\"%1\" holds a value that is not a string").arg(kReceiverKey);
    }
    return QString();
}

// Replaces every recipient row with the given addresses, in their order, in
// one transaction: on failure the table stays as it was.
bool replaceRecipients(const QStringList &addresses)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.isOpen() || !db.transaction()) {
        qCWarning(lcPageSettingsCommon, "the recipient table cannot be changed: %s", qPrintable(db.lastError().text()));
        return false;
    }
    QString failure;
    QSqlQuery remove(db);
    if (!remove.exec(QStringLiteral("delete from %1;").arg(recipientTable())))
        failure = remove.lastError().text();
    remove.finish();
    if (failure.isEmpty() && !addresses.isEmpty()) {
        QSqlQuery insert(db);
        QVariantList values;
        for (const QString &address : addresses)
            values << address;
        if (!insert.prepare(QStringLiteral("insert into %1(user) values(?)").arg(recipientTable()))) {
            failure = insert.lastError().text();
        } else {
            insert.addBindValue(values);
            if (!insert.execBatch())
                failure = insert.lastError().text();
        }
    }
    if (failure.isEmpty() && !db.commit())
        failure = db.lastError().text();
    if (!failure.isEmpty()) {
        qCWarning(lcPageSettingsCommon, "the recipients were not replaced: %s", qPrintable(failure));
        db.rollback();
        return false;
    }
    return true;
}

// Writes content to path through a temporary file in the same folder, made
// owner-only from the start (QTemporaryFile creates it 0600) and renamed over
// path once complete: the file is never half written, and it never exists
// with wider rights, not even under a temporary name.
bool writeOwnerOnly(const QString &path, const QByteArray &content, QString *error)
{
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open() || temp.write(content) != content.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        *error = temp.errorString();
        return false;
    }
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

// Makes the recipient list that the e-mail page shows read the table again.
void reselectRecipientModel()
{
    if (ListModelEMailUser *model = ServiceEMail::instance()->userModel())
        model->select();
}

} // namespace

PageSettingsCommon::PageSettingsCommon(QObject *parent)
    : QObject(parent)
{
}

PageSettingsCommon::~PageSettingsCommon() = default;

void PageSettingsCommon::exportSetting(Settings *settings, QJsonObject &json, int type)
{
    const QVariant value = settings->getSettings(type, true);
    // An unquoted list in a hand-edited file reads as a list of texts.
    const QString text = value.type() == QVariant::StringList ? value.toStringList().join(QStringLiteral(", "))
                                                               : value.toString();
    json.insert(settings->keyName(type), text);
}

void PageSettingsCommon::importSetting(Settings *settings, const QJsonObject &json, int type)
{
    settings->setSettings(type, json.value(settings->keyName(type)).toString(), true);
}

bool PageSettingsCommon::settingsSaveAs(const QUrl &file)
{
    const QString path = file.toLocalFile();
    if (path.isEmpty()) {
        qCWarning(lcPageSettingsCommon, "%s is not a local file", qPrintable(file.toDisplayString()));
        return false;
    }

    Settings *settings = Settings::instance();
    QJsonObject json;
    for (int type : kMailAndLanguageSettings)
        exportSetting(settings, json, type);

    QSqlQuery query;
    if (!query.exec(QStringLiteral("select user from %1;").arg(recipientTable()))) {
        qCWarning(lcPageSettingsCommon, "the recipients cannot be read: %s", qPrintable(query.lastError().text()));
        return false;
    }
    QJsonArray receivers;
    while (query.next())
        receivers.append(query.value(0).toString());
    json.insert(kReceiverKey, receivers);

    for (int type : kShutdownSettings)
        exportSetting(settings, json, type);

    // The file holds the coded mail password.
    QString error;
    if (!writeOwnerOnly(path, QJsonDocument(json).toJson(QJsonDocument::Indented), &error)) {
        qCWarning(lcPageSettingsCommon, "cannot write %s: %s", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

bool PageSettingsCommon::settingsImport(const QUrl &file)
{
    const QString path = file.toLocalFile();
    if (path.isEmpty()) {
        qCWarning(lcPageSettingsCommon, "%s is not a local file", qPrintable(file.toDisplayString()));
        return false;
    }
    // Whatever the user picked: a FIFO or a device is refused at once, and no
    // more than the cap is read.
    QByteArray content;
    QString readProblem;
    const CappedFile::Result read = CappedFile::read(path, kMaxFileSize, &content, &readProblem);
    if (read == CappedFile::TooLarge) {
        qCWarning(lcPageSettingsCommon, "%s is too large for a settings file", qPrintable(path));
        return false;
    }
    if (read != CappedFile::Read) {
        qCWarning(lcPageSettingsCommon, "cannot read %s: %s", qPrintable(path), qPrintable(readProblem));
        return false;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (document.isNull()) {
        qCWarning(lcPageSettingsCommon, "%s is not valid JSON: %s", qPrintable(path), qPrintable(error.errorString()));
        return false;
    }
    Settings *settings = Settings::instance();
    const QString problem = exportFormProblem(settings, document);
    if (!problem.isEmpty()) {
        qCWarning(lcPageSettingsCommon, "%s is not a settings file: %s", qPrintable(path), qPrintable(problem));
        return false;
    }

    const QJsonObject json = document.object();
    QStringList addresses;
    const QJsonArray receivers = json.value(kReceiverKey).toArray();
    for (const QJsonValue &address : receivers) {
        // The rule of the e-mail page's recipient field holds for a file too
        // (with the addresses that earlier versions let users store).
        if (MailAddress::isMailable(address.toString()))
            addresses << address.toString();
        else
            qCWarning(lcPageSettingsCommon,
                      "the recipient \"%s\" in %s is not a valid e-mail address (%s); it is not imported",
                      MailAddress::loggable(address.toString()).constData(), qUtf8Printable(path),
                      qUtf8Printable(MailAddress::problem(address.toString())));
    }
    // The recipients first: if the database refuses them nothing has changed.
    if (!replaceRecipients(addresses))
        return false;
    reselectRecipientModel();

    for (int type : kMailAndLanguageSettings)
        importSetting(settings, json, type);
    for (int type : kShutdownSettings)
        importSetting(settings, json, type);

    emit settingsChanged();
    return true;
}

bool PageSettingsCommon::settingsRestore()
{
    Settings::instance()->restore();
    const bool emptied = replaceRecipients(QStringList());
    reselectRecipientModel();
    emit settingsChanged();
    return emptied;
}

QUrl PageSettingsCommon::desktopFolder() const
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const bool hasDesktop = !desktop.isEmpty() && QDir(desktop).exists();
    return QUrl::fromLocalFile(hasDesktop ? desktop : QDir::homePath());
}

QUrl PageSettingsCommon::existingFileUrl(const QString &path) const
{
    return QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}
