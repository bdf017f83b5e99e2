/*
 * Tests PageSettingsCommon's settings file. settingsSaveAs writes one JSON object of string
 * members plus the recipient array; settingsImport reads such a file back into Settings and
 * email_user; settingsRestore returns to defaults; existingFileUrl turns a path into a URL.
 * initTestCase opens the data root once and saves distinctFile from a configuration other than the
 * defaults, which import cases copy and spoil. init resets settings and recipients before each
 * case. Cases that need their own data root, a traced process or a memory cap run
 * settings_import_helper with XDG_DATA_HOME set to a temporary folder, and read its exit code.
 */
#include "common/dataroot.h"
#include "common/mailaddresscases.h"
#include "common/strayfile.h"
#include "common/testsupport.h"
#include "common/filesizelimit.h"
#include "database/database.h"
#include "models/listmodelemailuser.h"
#include "pagesettingscommon/pagesettingscommon.h"
#include "serviceemail/mailaddress.h"
#include "serviceemail/serviceemail.h"
#include "settings/passwordcoding.h"
#include "settings/settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <sys/stat.h>
#include <unistd.h>

class TestPageSettingsCommon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void metaObjectOrder();
    void exportDefaults();
    void exportCodedPassword();
    void exportFailures_data();
    void exportFailures();
    void exportOnFullDiskKeepsTheEarlierFile();
    void roundTripIntoFreshDataRoot();
    void exportIsNeverWiderThanOwnerOnly_data();
    void exportIsNeverWiderThanOwnerOnly();
    void importRejects_data();
    void importRejects();
    void importMissingFile();
    void importRefusesStrayFilesAtOnce_data();
    void importRefusesStrayFilesAtOnce();
    void importKeepsUntouchedFields();
    void importEmptyRecipientList();
    void importRefusesAddressesOutsideTheRule();
    void restore();
    void existingFileUrlKeepsThePath_data();
    void existingFileUrlKeepsThePath();

private:
    void importAndExpectNoChange(const QString &path, const QString &warning);
    QString distinctFile() const;

    // Holds every file the cases write; QTemporaryDir removes it together with the test object.
    QTemporaryDir m_files;
};

namespace {

// Members of the file in the order they appear in it (sorted by key).
const QStringList kFileOrder = {
    "email/authEnable", "email/authName", "email/authPasswd", "email/dailyEnable", "email/dailyTime",
    "email/enable", "email/encrypt", "email/receiver", "email/serverAddr", "email/serverPort",
    "email/userAddr", "email/userName", "language/auto", "language/type", "shutdown/UPSOff",
    "shutdown/UPSOffTime", "shutdown/battLowTime", "shutdown/enable", "shutdown/mainFaultCapacity",
    "shutdown/mainFaultTime",
};

// Settings that no settings file carries, with a value other than the default.
const QList<QPair<int, QString>> kUntouched = {
    {Settings::ShutdownMode, "1"},         {Settings::ShutdownAutoSave, "true"},
    {Settings::ShutdownExec, "true"},      {Settings::ShutdownExecTime, "7"},
    {Settings::ShutdownExecFile, "/opt/ups/on-battery.sh"}, {Settings::ShutdownOsOff, "true"},
    {Settings::UpsCommType, "1"},          {Settings::UpsBaudRate, "9600"},
    {Settings::UpsComPort, "ttyUSB0"},     {Settings::UpsDataSaveCycle, "30"},
};

// The INI file Settings keeps under the data root. It is compared byte for byte to show that a
// refused import wrote nothing.
QString configPath()
{
    return Settings::instance()->dataPath() + QStringLiteral("/cfg/config.cfg");
}

// Gives an empty array for a file that cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

// With true, the stored form comes back; for the password that is the coded text, which
// exportCodedPassword compares with the file.
QString raw(int type)
{
    return Settings::instance()->getSettings(type, true).toString();
}

// The default argument is the test's own connection; the round trip passes its second connection
// to read the fresh database.
QStringList recipients(QSqlDatabase db = QSqlDatabase::database())
{
    QStringList users;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select user from email_user order by id"));
    while (query.next())
        users << query.value(0).toString();
    return users;
}

// The recipients as the e-mail page's list shows them.
QStringList modelRecipients()
{
    // The model the e-mail page's list shares. Reading it shows whether an import or restore
    // refreshed the list, not only the table.
    ListModelEMailUser *model = ServiceEMail::instance()->userModel();
    QStringList users;
    for (int row = 0; row < model->rowCount(); ++row)
        users << model->get(row).toString();
    return users;
}

// Deletes and then inserts in list order, so the id order equals the given order and duplicates
// stay as separate rows.
void setRecipients(const QStringList &users)
{
    QSqlQuery query;
    query.exec(QStringLiteral("delete from email_user"));
    for (const QString &user : users) {
        query.prepare(QStringLiteral("insert into email_user(user) values(?)"));
        query.addBindValue(user);
        query.exec();
    }
}

// A configuration that differs from the defaults in every exported setting.
void setDistinctConfiguration()
{
    Settings *settings = Settings::instance();
    // The sender name and password hold commas, an equals sign, a semicolon, a hash and non-ASCII
    // letters, so a round trip shows they survive the INI config and the JSON file.
    const QList<QPair<int, QVariant>> values = {
        {Settings::LanguageAuto, false},
        {Settings::LanguageType, 2},
        {Settings::EMailEnable, true},
        {Settings::EMailSenderName, QString::fromUtf8("Salle serveur, étage 2")},
        {Settings::EMailSenderAddress, "ups@example.org"},
        {Settings::EMailEncrypt, 2},
        {Settings::EMailServerAddress, "smtp.example.org"},
        {Settings::EMailServerPort, 465},
        {Settings::EMailAuthEnable, true},
        {Settings::EMailAuthName, "ups-mailer"},
        {Settings::EMailAuthPassword, QString::fromUtf8("pa,ss=wörd;#1")},
        {Settings::EMailDailyEnable, true},
        {Settings::EMailDailyTime, "07:30:00"},
        {Settings::ShutdownEnable, true},
        {Settings::ShutdownMainFaultTime, 5},
        {Settings::ShutdownBattLowTime, 2},
        {Settings::ShutdownMainFaultCap, 30},
        {Settings::ShutdownUPSOff, true},
        {Settings::ShutdownUPSOffTime, 3},
    };
    for (const auto &value : values)
        settings->setSettings(value.first, value.second);
    // The duplicate address checks that export and import keep repeated rows.
    setRecipients({"ops@example.org", "night.shift@example.org", "ops@example.org"});
}

} // namespace

void TestPageSettingsCommon::initTestCase()
{
    QVERIFY(m_files.isValid());
    TestSupport::openDataRoot();
    // Spare the disk a flush per recipient row; nothing here tests durability.
    QSqlQuery pragma;
    // Setting synchronous off skips the flush per row, which the 600-row and recipient-heavy cases
    // would otherwise pay on every insert.
    QVERIFY(pragma.exec(QStringLiteral("pragma synchronous = off")));

    // One valid file of a configuration other than the defaults, to spoil.
    setDistinctConfiguration();
    PageSettingsCommon page;
    // Saved once here, so import cases can copy this file without exporting again.
    QVERIFY(page.settingsSaveAs(QUrl::fromLocalFile(distinctFile())));
}

QString TestPageSettingsCommon::distinctFile() const
{
    return m_files.filePath(QStringLiteral("distinct.conf"));
}

// Every case starts from the defaults and no recipients.
void TestPageSettingsCommon::init()
{
    Settings *settings = Settings::instance();
    // restore leaves the link type and port alone (see the restore case), so they are reset to 0
    // and empty by hand.
    settings->restore();
    settings->setSettings(Settings::UpsCommType, 0);
    settings->setSettings(Settings::UpsComPort, QString());
    setRecipients({});
    // The e-mail page's list shows the empty table until something reselects it.
    ServiceEMail::instance()->userModel()->select();
}

void TestPageSettingsCommon::metaObjectOrder()
{
    const QMetaObject &mo = PageSettingsCommon::staticMetaObject;
    // Starting at methodOffset skips QObject's own methods, leaving this class's signals, slots
    // and invokables in declaration order.
    QStringList members;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        members << QString::fromLatin1(mo.method(i).methodSignature());
    // The file operations in their order, then the helpers of the pages'
    // file dialogs and pictures.
    QCOMPARE(members, QStringList({"settingsChanged()", "settingsSaveAs(QUrl)", "settingsImport(QUrl)",
                                   "settingsRestore()", "desktopFolder()", "existingFileUrl(QString)"}));
}

void TestPageSettingsCommon::exportDefaults()
{
    // An older file at the path is replaced as a whole.
    const QString path = m_files.filePath(QStringLiteral("defaults.conf"));
    writeBytes(path, QByteArray(4096, 'x'));
    // An older file of 4096 bytes with group and other read rights; the export must replace both
    // its content and its rights.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    PageSettingsCommon page;
    QSignalSpy changed(&page, &PageSettingsCommon::settingsChanged);
    QVERIFY(page.settingsSaveAs(QUrl::fromLocalFile(path)));
    // Exporting changes no setting, so no settingsChanged is emitted.
    QCOMPARE(changed.count(), 0);

    const QByteArray text = fileBytes(path);
    QStringList order;
    // Matches keys indented by four spaces, i.e. the top-level members of the indented JSON, in
    // the order they stand in the text.
    QRegularExpression member(QStringLiteral("^    \"([^\"]+)\": "), QRegularExpression::MultilineOption);
    for (auto it = member.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        order << it.next().captured(1);
    QCOMPARE(order, kFileOrder);

    // Every setting is written as text, numbers and flags included; only the recipients are an
    // array.
    const QJsonObject expected{
        {"language/auto", "true"},        {"language/type", "0"},
        {"email/enable", "false"},        {"email/userName", ""},
        {"email/userAddr", ""},           {"email/encrypt", "0"},
        {"email/serverAddr", ""},         {"email/serverPort", "25"},
        {"email/authEnable", "false"},    {"email/authName", ""},
        {"email/authPasswd", ""},         {"email/dailyEnable", "false"},
        {"email/dailyTime", "12:00:00"},  {"email/receiver", QJsonArray()},
        {"shutdown/enable", "false"},     {"shutdown/mainFaultTime", "0"},
        {"shutdown/battLowTime", "0"},    {"shutdown/mainFaultCapacity", "1"},
        {"shutdown/UPSOff", "false"},     {"shutdown/UPSOffTime", "1"},
    };
    QCOMPARE(QJsonDocument::fromJson(text).object(), expected);

    struct stat info;
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    // Whatever rights the older file had, the exported file ends with owner read and write only,
    // 0600.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

// The password leaves in its stored, coded form, and the recipients in row order.
void TestPageSettingsCommon::exportCodedPassword()
{
    Settings::instance()->setSettings(Settings::EMailAuthPassword, QStringLiteral("s3cret"));
    setRecipients({"b@example.org", "a@example.org"});
    const QString path = m_files.filePath(QStringLiteral("coded.conf"));
    PageSettingsCommon page;
    QVERIFY(page.settingsSaveAs(QUrl::fromLocalFile(path)));

    const QJsonObject json = readJson(path);
    const QString coded = json.value("email/authPasswd").toString();
    QVERIFY(!coded.isEmpty());
    // The file carries the coded text exactly as stored, and the plain password appears nowhere in
    // its bytes.
    QCOMPARE(coded, raw(Settings::EMailAuthPassword));
    QVERIFY(!fileBytes(path).contains("s3cret"));
    QCOMPARE(decodePassword(coded).toString(), QStringLiteral("s3cret"));
    QCOMPARE(json.value("email/receiver").toArray(), QJsonArray({"b@example.org", "a@example.org"}));
}

void TestPageSettingsCommon::exportFailures_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("no such folder") << QUrl::fromLocalFile(m_files.filePath(QStringLiteral("missing/settings.conf")));
    QTest::newRow("not a local file") << QUrl(QStringLiteral("http://files.example.org/settings.conf"));
    // A path in a missing folder, a non-file URL and an empty URL all fail without writing.
    QTest::newRow("empty") << QUrl();
}

void TestPageSettingsCommon::exportFailures()
{
    QFETCH(QUrl, url);
    // Either warning form is accepted, since the kind of failure differs by row.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(cannot write |.* is not a local file$)")));
    PageSettingsCommon page;
    QVERIFY(!page.settingsSaveAs(url));
    // A failed export must not create the missing folder.
    QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("missing"))));
}

// A full disk: the export fails and the file exported before stays whole,
// with nothing left beside it.
void TestPageSettingsCommon::exportOnFullDiskKeepsTheEarlierFile()
{
    const QString path = m_files.filePath(QStringLiteral("earlier.conf"));
    PageSettingsCommon page;
    QVERIFY(page.settingsSaveAs(QUrl::fromLocalFile(path)));
    const QByteArray earlier = fileBytes(path);
    Settings::instance()->setSettings(Settings::EMailServerAddress, QStringLiteral("smtp.example.org"));
    {
        // The limit is the earlier file's size, and the new content is longer by the server
        // address text; the limit holds only for this scope.
        FileSizeLimit full(earlier.size());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot write .*/earlier.conf: ")));
        QVERIFY(!page.settingsSaveAs(QUrl::fromLocalFile(path)));
    }
    QCOMPARE(fileBytes(path), earlier);
    // Hidden files are listed too, so a temporary file left beside the target would show up here.
    QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("earlier.conf*")}, QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("earlier.conf")}));
}

// Export here, import into a data root made just for it in another process,
// export there: the two files are the same, and so are settings and recipients.
void TestPageSettingsCommon::roundTripIntoFreshDataRoot()
{
    setDistinctConfiguration();
    const QString first = m_files.filePath(QStringLiteral("first.conf"));
    const QString second = m_files.filePath(QStringLiteral("second.conf"));
    PageSettingsCommon page;
    QVERIFY(page.settingsSaveAs(QUrl::fromLocalFile(first)));

    QTemporaryDir freshHome;
    QVERIFY(freshHome.isValid());
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The helper's data path then lies under this folder, named by its application name, as
    // freshRoot shows.
    env.insert(QStringLiteral("XDG_DATA_HOME"), freshHome.path());
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(IMPORT_HELPER_PATH), {first, second});
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);

    // Importing and exporting again gives byte-identical files, which shows that no setting is
    // lost or reformatted.
    QCOMPARE(fileBytes(second), fileBytes(first));

    const QString freshRoot = freshHome.path() + QStringLiteral("/tolvane-import");
    // Guards against the helper having written into this test's own data root.
    QVERIFY(freshRoot != Settings::instance()->dataPath());
    QSettings freshConfig(freshRoot + QStringLiteral("/cfg/config.cfg"), QSettings::IniFormat);
    QCOMPARE(freshConfig.value("email/userName").toString(), QString::fromUtf8("Salle serveur, étage 2"));
    QCOMPARE(freshConfig.value("email/authPasswd").toString(), raw(Settings::EMailAuthPassword));
    QCOMPARE(decodePassword(freshConfig.value("email/authPasswd")).toString(), QString::fromUtf8("pa,ss=wörd;#1"));
    QCOMPARE(freshConfig.value("language/type").toString(), QStringLiteral("2"));
    QCOMPARE(freshConfig.value("shutdown/mainFaultCapacity").toString(), QStringLiteral("30"));
    // The baud rate is not in the file, so the fresh root keeps its default of 2400.
    QCOMPARE(freshConfig.value("ups/baudRate").toString(), QStringLiteral("2400"));

    {
        // A named second connection reads the helper's database next to the default one.
        QSqlDatabase fresh = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fresh"));
        fresh.setDatabaseName(freshRoot + QStringLiteral("/data/wendra.db"));
        QVERIFY(fresh.open());
        QCOMPARE(recipients(fresh), recipients());
        fresh.close();
    }
    // Removed only after the QSqlDatabase object has left its scope, as
    // QSqlDatabase::removeDatabase requires.
    QSqlDatabase::removeDatabase(QStringLiteral("fresh"));
}

void TestPageSettingsCommon::exportIsNeverWiderThanOwnerOnly_data()
{
    QTest::addColumn<int>("earlierMode"); // 0: no file yet
    QTest::newRow("new file") << 0;
    // 0644 gives group and others read rights, which the export must not carry over.
    QTest::newRow("over an older 0644 file") << 0644;
}

// Under umask 000, every file that the export creates or changes in the
// target folder, a temporary one included, has owner-only rights from the
// start: the helper's calls are watched as the kernel sees them.
void TestPageSettingsCommon::exportIsNeverWiderThanOwnerOnly()
{
    QFETCH(int, earlierMode);
    // Probing with a trivial command skips the case where tracing is not allowed.
    if (QProcess::execute(QStringLiteral("strace"), {"-o", "/dev/null", "true"}) != 0)
        QSKIP("strace cannot trace a process here");
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("settings.conf"));
    if (earlierMode) {
        writeBytes(path, "older");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)), 0);
    }
    const QString trace = m_files.filePath(QStringLiteral("export.trace"));

    QTemporaryDir freshHome;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), freshHome.path());
    helper.setProcessEnvironment(env);
    // With umask 000 in this process, the helper inherits it, so every mode the export asks for
    // reaches the file unmasked. The umask is restored right after the start.
    const mode_t umaskBefore = ::umask(0);
    // -f follows child processes, -y prints the paths behind file descriptors so target calls can
    // be found, and -s 4096 keeps long paths whole.
    helper.start(QStringLiteral("strace"), {"-f", "-y", "-s", "4096", "-o", trace, "-e",
                                            "trace=open,openat,creat,mknodat,chmod,fchmod,fchmodat",
                                            QStringLiteral(IMPORT_HELPER_PATH), distinctFile(), path});
    const bool started = helper.waitForStarted(10000);
    ::umask(umaskBefore);
    QVERIFY(started);
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(helper.exitCode(), 0);

    // Each call on the folder that gives a file its rights, and those rights.
    const QRegularExpression call(QStringLiteral("^\\d+ +(open|openat|creat|mknodat|chmod|fchmod|fchmodat)\\(.*"
                                                 ", (0[0-7]+)\\) += \\d"));
    int calls = 0;
    for (const QString &line : QString::fromUtf8(fileBytes(trace)).split('\n')) {
        const QRegularExpressionMatch match = call.match(line);
        // Only calls that name the target folder count; the helper also writes in its own data
        // root.
        if (!match.hasMatch() || !line.contains(target.path()))
            continue;
        ++calls;
        // The mode is parsed as octal and must grant nothing to group or others, e.g. 0600 & 077
        // is 0 while 0644 & 077 is 044.
        QVERIFY2((match.captured(2).toInt(nullptr, 8) & 077) == 0, qPrintable(line));
    }
    // At least one call must have been seen, or the check above would pass on an empty trace.
    QVERIFY(calls > 0);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // The content equals the file that was imported.
    QCOMPARE(readJson(path), readJson(distinctFile()));
}

void TestPageSettingsCommon::importRejects_data()
{
    QTest::addColumn<QString>("member");     // member to change in an exported file
    QTest::addColumn<QJsonValue>("value");    // its new value; undefined removes it
    QTest::addColumn<QByteArray>("content");  // the whole file instead, when no member is named
    QTest::addColumn<QString>("warning");

    const QJsonValue none(QJsonValue::Undefined);
    // Empty and whitespace-only files are not valid JSON.
    QTest::newRow("empty file") << QString() << none << QByteArray() << "is not valid JSON";
    QTest::newRow("blank file") << QString() << none << QByteArray("\n  \n") << "is not valid JSON";
    QTest::newRow("broken JSON") << QString() << none << QByteArray("{\"language/auto\": \"true\",") << "is not valid JSON";
    QTest::newRow("top-level array") << QString() << none << QByteArray("[{\"language/auto\": \"false\"}]")
                                     << "top level is not an object";
    QTest::newRow("member missing") << "email/authPasswd" << none << QByteArray() << "\"email/authPasswd\" is missing";
    // A number where text is expected is refused, even when its value is a valid port.
    QTest::newRow("number value") << "email/serverPort" << QJsonValue(587) << QByteArray() << "\"email/serverPort\" is missing or not a string";
    QTest::newRow("flag value") << "shutdown/UPSOff" << QJsonValue(true) << QByteArray() << "not a string";
    QTest::newRow("recipients missing") << "email/receiver" << none << QByteArray() << "not an array";
    QTest::newRow("recipients as text") << "email/receiver" << QJsonValue("a@example.org") << QByteArray() << "not an array";
    QTest::newRow("recipient not text") << "email/receiver" << QJsonValue(QJsonArray({"a@example.org", 5}))
                                        << QByteArray() << "a value that is not a string";
    // 2 MiB of spaces is refused for its size before any parse.
    QTest::newRow("too large") << QString() << none << QByteArray(2 * 1024 * 1024, ' ') << "too large";
}

// A file that is not in the export form changes neither settings nor recipients.
void TestPageSettingsCommon::importRejects()
{
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    // A valid file from a different configuration, spoilt in one member.
    const QString path = m_files.filePath(QStringLiteral("import.conf"));
    // A named member spoils a copy of distinctFile; otherwise the row's content is written as it
    // stands.
    if (!member.isNull()) {
        QJsonObject json = readJson(distinctFile());
        if (value.isUndefined())
            json.remove(member);
        else
            json.insert(member, value);
        // Rewritten by QJsonDocument, so only the spoilt member differs from a valid export.
        content = QJsonDocument(json).toJson();
    }
    writeBytes(path, content);
    importAndExpectNoChange(path, warning);
}

// A file that is not there, and a URL that names no local file.
void TestPageSettingsCommon::importMissingFile()
{
    importAndExpectNoChange(m_files.filePath(QStringLiteral("never-written.conf")), QStringLiteral("cannot read"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^.* is not a local file$")));
    PageSettingsCommon page;
    QVERIFY(!page.settingsImport(QUrl(QStringLiteral("http://files.example.org/settings.conf"))));
}

void TestPageSettingsCommon::importRefusesStrayFilesAtOnce_data()
{
    QTest::addColumn<QString>("path"); // empty: a stray file of the kind below
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal");
    // Kind -1 marks a row that uses its fixed path instead of planting a file.
    QTest::newRow("/dev/zero") << "/dev/zero" << -1 << "it is a device";
    QTest::newRow("FIFO without a writer") << QString() << int(StrayFile::Fifo) << "it is a FIFO";
    QTest::newRow("link to /dev/zero") << QString() << int(StrayFile::LinkToZero) << "it is a link";
}

// What a user might pick in the file dialog that is no settings file: the
// import (in a program of its own, with a memory limit, so that a reader
// that never stops cannot harm the test) ends at once, refusing it.
void TestPageSettingsCommon::importRefusesStrayFilesAtOnce()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    if (path.isEmpty()) {
        path = m_files.filePath(QStringLiteral("stray.conf"));
        QVERIFY(StrayFile::plant(path, StrayFile::Kind(kind)));
    }
    QTemporaryDir freshHome;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), freshHome.path());
    helper.setProcessEnvironment(env);
    // The shell caps virtual memory at 2000000 KiB and then execs the helper, with "$0" set to the
    // helper path and "$@" to the two file arguments.
    helper.start(QStringLiteral("/bin/sh"), {"-c", "ulimit -v 2000000; exec \"$0\" \"$@\"",
                                             QStringLiteral(IMPORT_HELPER_PATH), path,
                                             freshHome.filePath(QStringLiteral("out.conf"))});
    QVERIFY(helper.waitForStarted(10000));
    // Five seconds to end. Otherwise the helper is killed, so no process outlives the case.
    const bool ended = helper.waitForFinished(5000);
    if (!ended) {
        helper.kill();
        helper.waitForFinished(5000);
    }
    QVERIFY2(ended, "the import did not end");
    // Exit code 1 is the helper's import failure.
    QCOMPARE(helper.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(helper.readAllStandardError());
    QVERIFY2(errors.contains("cannot read " + path + ": " + refusal), qPrintable(errors));
}

void TestPageSettingsCommon::importAndExpectNoChange(const QString &path, const QString &warning)
{
    // One recipient and the config bytes are recorded, so any change by the refused import shows.
    setRecipients({"keep@example.org"});
    const QByteArray configBefore = fileBytes(configPath());

    PageSettingsCommon page;
    QSignalSpy changed(&page, &PageSettingsCommon::settingsChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QVERIFY(!page.settingsImport(QUrl::fromLocalFile(path)));
    // A refused import emits no signal, rewrites no config and keeps the port at its default 25,
    // where distinctFile holds 465.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(fileBytes(configPath()), configBefore);
    QCOMPARE(raw(Settings::EMailServerPort), QStringLiteral("25"));
    QCOMPARE(recipients(), QStringList({"keep@example.org"}));
}

void TestPageSettingsCommon::importKeepsUntouchedFields()
{
    PageSettingsCommon page;
    const QString path = m_files.filePath(QStringLiteral("other-computer.conf"));
    // A file that also names the settings it must not carry.
    QJsonObject json = readJson(distinctFile());
    Settings *settings = Settings::instance();
    // The file also names each untouched setting with the value 99, which the import must ignore.
    for (const auto &entry : kUntouched)
        json.insert(settings->keyName(entry.first), QStringLiteral("99"));
    writeBytes(path, QJsonDocument(json).toJson());

    for (const auto &entry : kUntouched)
        settings->setSettings(entry.first, entry.second);
    // The shared list is empty before the import; afterwards it must show the new rows without a
    // select here.
    QCOMPARE(modelRecipients(), QStringList());

    QSignalSpy changed(&page, &PageSettingsCommon::settingsChanged);
    QVERIFY(page.settingsImport(QUrl::fromLocalFile(path)));
    // One signal for the whole import, not one per setting.
    QCOMPARE(changed.count(), 1);
    for (const auto &entry : kUntouched)
        QCOMPARE(raw(entry.first), entry.second);
    QCOMPARE(raw(Settings::EMailServerPort), QStringLiteral("465"));
    QCOMPARE(raw(Settings::ShutdownMainFaultCap), QStringLiteral("30"));
    // Read through the decoding getter, the imported coded password gives back the plain text.
    QCOMPARE(settings->getSettings(Settings::EMailAuthPassword).toString(), QString::fromUtf8("pa,ss=wörd;#1"));
    // The duplicate comes in as its own row, in the file's order.
    QCOMPARE(recipients(), QStringList({"ops@example.org", "night.shift@example.org", "ops@example.org"}));
    QCOMPARE(modelRecipients(), recipients());
}

void TestPageSettingsCommon::importEmptyRecipientList()
{
    PageSettingsCommon page;
    const QString path = m_files.filePath(QStringLiteral("no-recipients.conf"));
    // The file holds the defaults and no recipients, and is then imported over the distinct
    // configuration.
    QVERIFY(page.settingsSaveAs(QUrl::fromLocalFile(path)));
    setDistinctConfiguration();

    QSignalSpy changed(&page, &PageSettingsCommon::settingsChanged);
    QVERIFY(page.settingsImport(QUrl::fromLocalFile(path)));
    QCOMPARE(changed.count(), 1);
    // An empty array clears every recipient, and the empty password comes in as empty.
    QCOMPARE(recipients(), QStringList());
    QCOMPARE(raw(Settings::EMailEnable), QStringLiteral("false"));
    QCOMPARE(raw(Settings::EMailAuthPassword), QString());
}

// The address rule's table as the file's recipients: every address the rule
// takes comes in, and every one that earlier versions let users store (which
// their exports hold); each other one is named in the log with its reason,
// and the rest still come in, in the file's order.
void TestPageSettingsCommon::importRefusesAddressesOutsideTheRule()
{
    // refused pairs each address with the reason its warning must name.
    const MailAddressCases cases = MailAddressCases::load();
    QVERIFY(!cases.refused.isEmpty());
    const QString path = m_files.filePath(QStringLiteral("hand-edited.conf"));
    QJsonObject json = readJson(distinctFile());
    json.insert("email/receiver", QJsonArray::fromStringList(cases.all()));
    writeBytes(path, QJsonDocument(json).toJson());

    PageSettingsCommon page;
    // One expected warning per refused address, naming its loggable form, the file and, inside the
    // parentheses, its reason.
    for (const auto &refused : cases.refused)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(
                                                    QStringLiteral("the recipient \"%1\" in %2 is not a valid e-mail address (")
                                                        .arg(QString::fromUtf8(MailAddress::loggable(refused.first)), path))
                                                + QStringLiteral(".*") + QRegularExpression::escape(refused.second)
                                                + QStringLiteral(".*\\); it is not imported$")));
    QVERIFY(page.settingsImport(QUrl::fromLocalFile(path)));
    // Only the kept addresses are stored, in the file's order.
    QCOMPARE(recipients(), cases.kept());
    QCOMPARE(modelRecipients(), recipients());
}

// Defaults everywhere but in the link type and port; no recipients left.
void TestPageSettingsCommon::restore()
{
    setDistinctConfiguration();
    Settings *settings = Settings::instance();
    for (const auto &entry : kUntouched)
        settings->setSettings(entry.first, entry.second);

    ServiceEMail::instance()->userModel()->select();
    // The three recipient rows of setDistinctConfiguration, duplicate included.
    QCOMPARE(modelRecipients().size(), 3);

    PageSettingsCommon page;
    QSignalSpy changed(&page, &PageSettingsCommon::settingsChanged);
    QVERIFY(page.settingsRestore());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(recipients(), QStringList());
    QCOMPARE(modelRecipients(), QStringList());

    // The link type 1 and port ttyUSB0 are the values set from kUntouched, kept by restore; the
    // baud rate returns to 2400.
    const QList<QPair<int, QString>> expected = {
        {Settings::LanguageAuto, "true"},       {Settings::EMailSenderName, ""},
        {Settings::EMailServerPort, "25"},      {Settings::EMailAuthPassword, ""},
        {Settings::EMailDailyTime, "12:00:00"}, {Settings::ShutdownMainFaultCap, "1"},
        {Settings::ShutdownExecFile, ""},       {Settings::UpsBaudRate, "2400"},
        {Settings::UpsCommType, "1"},           {Settings::UpsComPort, "ttyUSB0"},
    };
    for (const auto &entry : expected)
        QCOMPARE(raw(entry.first), entry.second);
}

void TestPageSettingsCommon::existingFileUrlKeepsThePath_data()
{
    QTest::addColumn<QString>("folder");
    // Folder names with characters that a URL reads as the start of a fragment, a query or an
    // escape, or that need encoding.
    QTest::newRow("plain") << "program";
    QTest::newRow("hash") << "Tolvane #2";
    QTest::newRow("question mark") << "why?";
    // A percent sign followed by digits must stay literal in the path, not be read as an escape.
    QTest::newRow("percent and digits") << "100%41";
    QTest::newRow("accent") << QString::fromUtf8("programmes à moi");
}

// The URL of a file names that file, whatever its folder is called; a
// missing file has no URL.
void TestPageSettingsCommon::existingFileUrlKeepsThePath()
{
    QFETCH(QString, folder);
    const QString dir = m_files.filePath(folder);
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/logo.png");
    PageSettingsCommon page;
    // A file that is not there has an empty URL.
    QCOMPARE(page.existingFileUrl(path), QUrl());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QUrl url = page.existingFileUrl(path);
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), path);
    // Printing the URL and parsing it again must still give the same path.
    QCOMPARE(QUrl(url.toString()).toLocalFile(), path);
}

TOLVANE_TEST_MAIN(TestPageSettingsCommon)
#include "tst_pagesettingscommon.moc"
