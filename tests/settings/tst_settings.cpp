#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "settings/passwordcoding.h"
#include "settings/settings.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QTimeZone>
#include <QtEndian>

#include <cmath>
#include <limits>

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

// A date-time whose zone-kind byte (7) reads as a time zone, with no zone after
// it, as fuzzing found it.
const QByteArray kZoneKind7 = "@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x80\\x83\\0\\0\\0\\0\\a)";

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

// QDataStream's form of a value.
QByteArray streamOf(const QVariant &value, QDataStream::Version version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out << value;
    return bytes;
}

// "@Variant(...)" or "@DateTime(...)" around stream, each byte written as
// "\xHH" (an escape ends at the next backslash, so none runs on).
QByteArray streamText(const char *form, const QByteArray &stream)
{
    QByteArray text = QByteArray("@") + form + "(";
    for (const char byte : stream)
        text += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    return text + ")";
}

// The stream of a date-time, 24 February 2023 01:00, up to its zone-kind byte
// byte (Qt writes 0 local, 1 UTC, 2 an offset, 3 a zone), then `rest`.
QByteArray dateTimeStream(int zoneKind, const QByteArray &rest = QByteArray())
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << quint32(QMetaType::QDateTime) << qint8(0) << qint64(2460000) << quint32(3600000) << qint8(zoneKind);
    return bytes + rest;
}

QByteArray zoneName(const QString &name)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << name;
    return bytes;
}

// A value's stream in Qt 4.0's stream form with another type number.
QByteArray withTypeNumber(const QVariant &value, quint32 type)
{
    QByteArray stream = streamOf(value, QDataStream::Qt_4_0);
    qToBigEndian(type, stream.data());
    return stream;
}

// The line QSettings itself writes for value, "value=...".
QByteArray writtenLine(const QVariant &value)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.ini"));
    QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("extra/value"), value);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("value="))
            return line;
    }
    return QByteArray();
}

// Whether b is a as QSettings hands it out: the same type and value (a
// number that is not one counts as itself).
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.userType() == b.userType()
        && (a == b || streamOf(a, QDataStream::Qt_5_6) == streamOf(b, QDataStream::Qt_5_6));
}

QString shown(const QVariant &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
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
        QTest::newRow("date-time, zone name not in UTF-16")
            << QByteArray("saveCycle=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x80\\0\\0\\0\\0\\0\\x3\\0\\0\\0\\bEtc/UTC)\n") << saveCycle;
        QTest::newRow("'@' escaped in hex") << "saveCycle=\\x40" + list.mid(1) + "\n" << saveCycle;
        QTest::newRow("'@' escaped in octal") << "saveCycle=\\100" + list.mid(1) + "\n" << saveCycle;
        QTest::newRow("quoted, with blanks") << "saveCycle= \"" + list + "\" \n" << saveCycle;
        QTest::newRow("item of a list") << "saveCycle=a, " + list + "\n" << saveCycle;
        QTest::newRow("key escaped") << "save%43ycle=" + list + "\n" << saveCycle;
        QTest::newRow("twice") << "saveCycle=" + list + "\nsaveCycle=" + list + "\n" << saveCycle;
        // A date-time whose zone-kind byte reads as a time zone, without a
        // zone Qt can load: its next write would crash. The first as found
        // by fuzzing, bytes as they stood.
        QTest::newRow("date-time, zone kind 7") << "[email]\nwhen=" + kZoneKind7 + "\n" << QStringList{"email/when"};
        for (const int zoneKind : {11, 0x33, 0xff, 7 | 0x80})
            QTest::addRow("date-time, zone kind %d", zoneKind) << "saveCycle=" + streamText("DateTime", dateTimeStream(zoneKind)) + "\n"
                                                      << saveCycle;
        QTest::newRow("date-time, zone kind 3 without a zone")
            << "saveCycle=" + streamText("DateTime", dateTimeStream(3)) + "\n" << saveCycle;
        for (const char *zone : {"No/Such_Zone", "Etc/../Etc/UTC", "/etc/localtime", "../../../../dev/zero", ""}) {
            QTest::addRow("date-time in zone '%s'", zone)
                << "saveCycle=" + streamText("DateTime", dateTimeStream(3, zoneName(QString::fromLatin1(zone)))) + "\n"
                << saveCycle;
        }
        QTest::newRow("date-time in an offset zone of a name that climbs")
            << "saveCycle="
                   + streamText("DateTime", dateTimeStream(3, zoneName("OffsetFromUtc") + zoneName("Etc/../Etc/UTC")))
                   + "\n"
            << saveCycle;
        // Types that are no plain value: a pointer, a value in a value.
        for (const quint32 type : {31u, 39u, 128u, 136u, 138u})
            QTest::addRow("stream type %u", type) << "saveCycle=" + streamText("Variant", withTypeNumber(7, type)) + "\n"
                                                  << saveCycle;
        // A date in Qt 5.6's stream form that Qt 4.0's stream form QSettings writes it in
        // cannot hold.
        QTest::newRow("date past Qt 4.0's stream form") << "saveCycle="
                + streamText("DateTime", streamOf(QDate::fromJulianDay(qint64(1) << 33), QDataStream::Qt_5_6)) + "\n"
                                                << saveCycle;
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

    // Every value QSettings writes itself, and every damaged form that is
    // kept, survives a write and a re-read unchanged: the first start writes
    // the missing defaults (QSettings writes the whole file again), a value
    // set syncs it again, and a second start reads the rewritten file.
    void keptValuesSurviveAWrite_data()
    {
        QTest::addColumn<QByteArray>("line");  // "value=..."

        const QList<QPair<const char *, QVariant>> written = {
            {"true", true},
            {"false", false},
            {"int", -7},
            {"baud rate", 2400},
            {"uint", 4000000000u},
            {"long long", std::numeric_limits<qlonglong>::min()},
            {"unsigned long long", std::numeric_limits<qulonglong>::max()},
            {"double", 0.1},
            {"double, infinite", -std::numeric_limits<double>::infinity()},
            {"empty text", QString()},
            {"text", QStringLiteral("/dev/ttyS0")},
            {"text with a comma", QStringLiteral("a, b")},
            {"text in quotes", QStringLiteral("\"quoted\"")},
            {"text with blanks around", QStringLiteral("  blanks  ")},
            {"text with '@'", QStringLiteral("@Variant(not a stream)")},
            {"text with ';' and '='", QStringLiteral("a;b=c")},
            {"text with escapes", QStringLiteral("back\\slash\ttab\nline")},
            {"text with a NUL", QString::fromLatin1("nul\0inside", 10)},
            {"text, not Latin-1", QString::fromUtf8("Zentrale \xc3\x9c" "berwachung \xe2\x82\xac")},
            {"time of day", QStringLiteral("12:00:00")},
            {"empty bytes", QByteArray()},
            {"bytes", QByteArray("\0\x01)(\xff\\\"", 7)},
            {"coded password", encodePassword(QStringLiteral("secret"))},
            {"list of texts", QStringList{"a", "b"}},
            {"list of texts with commas and blanks", QStringList{"a, b", " c "}},
            {"list of one text", QStringList{"one"}},
            {"empty list", QStringList()},
            {"list of values", QVariantList{1, "x", true}},
            {"nothing", QVariant()},
            {"character", QChar(0x20ac)},
            {"date", QDate(2024, 3, 9)},
            {"no date", QDate()},
            {"date before the year -4713", QDate(-5000, 1, 1)},
            {"time", QTime(2, 41, 18, 5)},
            {"no time", QTime()},
            {"date-time, local", QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18))},
            {"date-time, UTC", QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), Qt::UTC)},
            {"date-time, offset", QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), Qt::OffsetFromUTC, 19800)},
            {"date-time, odd offset", QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), Qt::OffsetFromUTC, -1)},
            {"no date-time", QDateTime()},
            {"date-time in zone UTC", QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), QTimeZone::utc())},
            {"date-time in an offset zone", QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), QTimeZone(3600))},
            {"date-time in the system's zone",
             QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), QTimeZone::systemTimeZone())},
            {"date-time in a zone of its own",
             QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18),
                       QTimeZone("Hall/Two", 7200, "Hall two", "HT", QLocale::AnyCountry, QString()))},
            {"long", QVariant::fromValue(long(-5))},
            {"short", QVariant::fromValue(short(-300))},
            {"char", QVariant::fromValue(char('c'))},
            {"unsigned long", QVariant::fromValue(ulong(5))},
            {"unsigned short", QVariant::fromValue(ushort(65535))},
            {"unsigned char", QVariant::fromValue(uchar(200))},
            {"float", 1.5f},
            {"float, not a number", std::nanf("")},
            {"signed char", QVariant::fromValue<signed char>(-100)},
        };
        for (const auto &value : written)
            QTest::newRow(value.first) << writtenLine(value.second);
        if (QTimeZone::isTimeZoneIdAvailable("Europe/Berlin")) {
            QTest::newRow("date-time in a named zone")
                << writtenLine(QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), QTimeZone("Europe/Berlin")));
        }

        // Damaged forms that QSettings reads safely and writes back as read.
        // The types from long to signed char as numbered since Qt 5
        // (QSettings writes them in Qt 4's numbers, 97 higher).
        const QVariantList numbered = {QVariant::fromValue(long(-5)),    QVariant::fromValue(short(-300)),
                                       QVariant::fromValue(char('c')),   QVariant::fromValue(ulong(5)),
                                       QVariant::fromValue(ushort(7)),   QVariant::fromValue(uchar(200)),
                                       1.5f,                             QVariant::fromValue<signed char>(-100)};
        for (const QVariant &value : numbered) {
            QTest::addRow("stream type %d", value.userType())
                << "value=" + streamText("Variant", withTypeNumber(value, quint32(value.userType())));
        }
        // Spec bytes with bits that Qt drops on its way: local time, UTC,
        // an offset of 0 (written again as UTC).
        for (const int zoneKind : {4, 5, 6, 0x80, 0xfe})
            QTest::addRow("date-time, zone kind %d", zoneKind) << "value=" + streamText("DateTime", dateTimeStream(zoneKind));
        QTest::newRow("date-time in zone UTC+01:00")
            << "value=" + streamText("DateTime", dateTimeStream(3, zoneName("UTC+01:00")));
        QTest::newRow("date-time in Qt 4.0's stream form")
            << "value=" + streamText("Variant", streamOf(QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18), Qt::UTC),
                                                         QDataStream::Qt_4_0));
        QTest::newRow("comma list by hand") << QByteArray("value=a , b,c");
    }
    void keptValuesSurviveAWrite()
    {
        QFETCH(QByteArray, line);
        QVERIFY(line.startsWith("value="));
        writeConfig("[extra]\n" + line + "\n");
        const QVariant before = QSettings(configPath(), QSettings::IniFormat).value("extra/value");
        MessageCatcher log;
        Settings *settings = Settings::instance();
        settings->init();
        settings->setSettings(Settings::UpsBaudRate, 4800);
        settings->init();
        QVERIFY2(log.texts().filter("cannot be read").isEmpty(), qPrintable(log.texts().join('\n')));
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).allKeys().size(), 29 + 1);
        QCOMPARE(settings->getSettings(Settings::UpsBaudRate).toInt(), 4800);
        const QVariant after = settings->getSettings(QStringLiteral("extra/value"));
        QVERIFY2(sameValue(before, after), qPrintable(shown(before) + " became " + shown(after)));
        const QVariant reread = QSettings(configPath(), QSettings::IniFormat).value("extra/value");
        QVERIFY2(sameValue(before, reread), qPrintable(shown(before) + " became " + shown(reread)));
    }

    // A complete file, so that the first start writes nothing: a value set
    // later writes the file, which must not hold the damaged date-time then.
    void damagedDateTimeInACompleteFile()
    {
        writeConfig(kDefaultLines.join('\n').toLatin1() + "\n[extra]\nwhen=" + kZoneKind7 + "\n");
        MessageCatcher log;
        Settings *settings = Settings::instance();
        settings->init();
        settings->setSettings(Settings::UpsBaudRate, 4800);
        QCOMPARE(log.texts().filter("The value of extra/when in ").size(), 1);
        QCOMPARE(settings->getSettings(Settings::UpsBaudRate).toInt(), 4800);
        QVERIFY(!QSettings(configPath(), QSettings::IniFormat).contains("extra/when"));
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
