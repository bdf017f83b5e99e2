/*
 * Tests the Translator singleton against the Settings store and a QML engine: initTestCase creates
 * a small QML object whose text binding evaluates qsTr("Hello") in context "Probe", and each test
 * reads that property back to see which translation the engine applied. Settings are written with
 * store() before init() so that init() reads them, and QtTest runs the slots in declaration order
 * on one shared singleton, so each test first sets the language it needs. The later tests check
 * the shipped .ts sources and built .qm files: completeness, agreement with the sources through
 * tools/update-translations, and sample texts looked up while a ShippedTranslation is installed.
 */
#include "alarm/alarm.h"
#include "common/testsupport.h"
#include "settings/settings.h"
#include "translator/translator.h"

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QXmlStreamReader>

// Answers from inside a binding, without the binding depending on it.
class LoadingProbe : public QObject
{
    Q_OBJECT
public:
    // The QML binding calls qsTr before this, so the engine re-runs the binding on each
    // retranslation and the property records isLoading as seen during that re-run.
    Q_INVOKABLE bool loadingNow() const { return Translator::instance()->isLoading(); }
};

class TestTranslator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void initialState();
    void storedLanguage_data();
    void storedLanguage();
    void missingAutoSetting();
    void unknownStoredLanguage();
    void writeLanguage();
    void writeAutoLanguageAlone();
    void untickingFollowSystemSwitches();
    void loadingDuringRetranslation();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
    void shippedTranslations_data();
    void shippedTranslations();
    void shippedTranslationsFollowSources();
    void shippedTexts_data();
    void shippedTexts();
    void shippedAlarmTexts_data();
    void shippedAlarmTexts();

private:
    void store(const QVariant &autoFlag, const QVariant &type);
    QString shown() const;

    // Parented to the test object, so it is deleted with it.
    QQmlEngine *m_engine = nullptr;
    // Created by component.create() without a parent; cleanupTestCase deletes it.
    QObject *m_probe = nullptr;
    // Exposed to QML as the context property "loadingProbe".
    LoadingProbe m_loading;
};

namespace {

// The fixture text of each language; the system's is looked up by locale name.
QString fixtureText(const QString &localeName)
{
    if (localeName == QLatin1String("zh_CN"))
        return QString::fromUtf8("你好");
    if (localeName == QLatin1String("fr_FR"))
        return QStringLiteral("Bonjour");
    if (localeName == QLatin1String("ru_RU"))
        return QString::fromUtf8("Привет");
    // Any other name, en_GB and a system locale without a fixture included, gets the untranslated
    // source text.
    return QStringLiteral("Hello");
}

QString languageText(int language)
{
    // Indexed by the Language value, so the order must match the enum: EN_GB 0, ZH_CN 1, FR_FR 2,
    // RU_RU 3, as initialState checks for RU_RU.
    static const char *const names[] = {"en_GB", "zh_CN", "fr_FR", "ru_RU"};
    // Auto is -1 and cannot index the table; with LC_ALL=fr_FR.UTF-8 the system name is fr_FR and
    // this gives "Bonjour".
    if (language == Translator::Auto)
        return fixtureText(QLocale::system().name());
    return fixtureText(QString::fromLatin1(names[language]));
}

// "context: source" of every message of a .ts file, in file order.
QStringList messageKeys(const QString &path)
{
    QStringList keys;
    QFile file(path);
    // An unreadable file gives an empty list, which the caller rejects for the shipped files.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        // readElementText consumes up to the matching end element, so only start elements need
        // handling here.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each <source> is paired with the last <name> seen, e.g. "Probe: Hello"; duplicates are
        // kept in file order.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            keys << context + QLatin1String(": ") + xml.readElementText();
    }
    return keys;
}

QString shippedQm(const QString &name)
{
    // Built translations live in the build tree, e.g. "fr_FR" gives <bin
    // dir>/translations/fr_FR.qm.
    return QStringLiteral(TOLVANE_BIN_DIR "/translations/") + name + QStringLiteral(".qm");
}

// Installs a shipped translation for the lifetime of the object.
class ShippedTranslation
{
public:
    // m_qm is declared before m_loaded, so it is already constructed when load() runs in
    // m_loaded's initialiser; swapping the declarations would load into an unconstructed
    // translator.
    explicit ShippedTranslation(const QString &name) : m_loaded(m_qm.load(shippedQm(name)))
    {
        // A file that fails to load is never installed; loaded() lets the test report that instead
        // of comparing untranslated texts.
        if (m_loaded)
            QCoreApplication::installTranslator(&m_qm);
    }
    // Removing a translator that was never installed just returns false, so the destructor needs
    // no check.
    ~ShippedTranslation() { QCoreApplication::removeTranslator(&m_qm); }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_qm;
    bool m_loaded;
};

} // namespace

void TestTranslator::initTestCase()
{
    TestSupport::createDataFolders();
    // The settings must be initialised before store() writes them and before Translator::init()
    // reads them.
    Settings::instance()->init();
    // ctest runs this with LC_ALL set to a locale with and one without a translation.
    const QString requested = QString::fromLocal8Bit(qgetenv("LC_ALL")).section(QLatin1Char('.'), 0, 0);
    if (!requested.isEmpty())
        QCOMPARE(QLocale::system().name(), requested);
    // The French translation must be built next to the test binary, or the French expectations
    // below cannot hold.
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/translations/fr_FR.qm")));

    m_engine = new QQmlEngine(this);
    // Set before the component is created so the "loading" binding can resolve loadingProbe on its
    // first evaluation.
    m_engine->rootContext()->setContextProperty(QStringLiteral("loadingProbe"), &m_loading);
    QQmlComponent component(m_engine);
    // The context of qsTr is the document's name, "Probe".
    component.setData("import QtQml 2.15\nQtObject {\n"
                      "  property string text: qsTr(\"Hello\")\n"
                      "  property bool loading: { qsTr(\"Hello\"); return loadingProbe.loadingNow() }\n"
                      "}\n",
                      QUrl(QStringLiteral("file:///interface/Probe.qml")));
    m_probe = component.create();
    // On a QML error create() returns null and errorString() says why.
    QVERIFY2(m_probe, qPrintable(component.errorString()));
    QCOMPARE(shown(), QStringLiteral("Hello"));
    // Handed over only after the probe showed the source text, so every later change of text comes
    // from Translator retranslating this engine.
    Translator::instance()->setEngine(m_engine);
}

void TestTranslator::cleanupTestCase()
{
    delete m_probe;
}

void TestTranslator::store(const QVariant &autoFlag, const QVariant &type)
{
    // An invalid value reads back as a missing setting.
    Settings::instance()->setSettings(Settings::LanguageAuto, autoFlag);
    Settings::instance()->setSettings(Settings::LanguageType, type);
}

// The interface text, as the engine evaluated it last.
QString TestTranslator::shown() const
{
    // Reads the value from the last evaluation; it does not make the engine re-evaluate.
    return m_probe->property("text").toString();
}

// Before init() the source texts show, with the initial values.
void TestTranslator::initialState()
{
    // Relies on running first, before any slot calls init() or setLanguage().
    Translator *translator = Translator::instance();
    QCOMPARE(translator->language(), 0);
    QCOMPARE(translator->autoLanguage(), true);
    QCOMPARE(translator->isLoading(), false);
    QCOMPARE(shown(), QStringLiteral("Hello"));

    const QMetaObject *mo = translator->metaObject();
    // methodOffset() is the first method declared in Translator itself, so this pins
    // languageChanged as the first declared method and init as the second.
    QCOMPARE(mo->method(mo->methodOffset()).name(), QByteArray("languageChanged"));
    QCOMPARE(mo->method(mo->methodOffset() + 1).name(), QByteArray("init"));
    QVERIFY(mo->property(mo->indexOfProperty("language")).hasNotifySignal());
    QVERIFY(!mo->property(mo->indexOfProperty("isLoading")).isWritable());
    const QMetaEnum language = mo->enumerator(mo->indexOfEnumerator("Language"));
    // Auto must be -1 and RU_RU 3 for languageText's table and the data rows to stay valid.
    QCOMPARE(language.keyToValue("Auto"), -1);
    QCOMPARE(language.keyToValue("RU_RU"), 3);
}

void TestTranslator::storedLanguage_data()
{
    QTest::addColumn<QString>("storedAuto");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<int>("installed");  // the language whose texts must show

    QTest::newRow("chinese") << "false" << 1 << 1;
    QTest::newRow("french") << "false" << 2 << 2;
    QTest::newRow("russian") << "false" << 3 << 3;
    QTest::newRow("english") << "false" << 0 << 0;
    // With the flag set, the stored 3 still comes back from language(), but the system's texts
    // show.
    QTest::newRow("following the system") << "true" << 3 << int(Translator::Auto);
}

void TestTranslator::storedLanguage()
{
    QFETCH(QString, storedAuto);
    QFETCH(int, storedType);
    QFETCH(int, installed);
    store(storedAuto, storedType);

    Translator *translator = Translator::instance();
    QSignalSpy changed(translator, &Translator::languageChanged);
    translator->init();
    // Each init() emits exactly one languageChanged, whatever was on screen before.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(translator->language(), storedType);
    QCOMPARE(translator->autoLanguage(), storedAuto == QLatin1String("true"));
    QCOMPARE(shown(), languageText(installed));
    // Checks the installed QTranslator as well as the QML binding: both must give the same text.
    QCOMPARE(QCoreApplication::translate("Probe", "Hello"), languageText(installed));
    QCOMPARE(translator->isLoading(), false);
}

// Without a stored flag the system's language shows and the flag is stored;
// language and autoLanguage keep their values.
void TestTranslator::missingAutoSetting()
{
    Translator *translator = Translator::instance();
    // Chinese first, so a change to the system's texts is made from a known state.
    store(QStringLiteral("false"), 1);
    translator->init();
    QCOMPARE(shown(), languageText(1));

    // An invalid QVariant leaves the flag missing; the stored 3 is then not taken.
    store(QVariant(), 3);
    QSignalSpy changed(translator, &Translator::languageChanged);
    translator->init();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(), languageText(Translator::Auto));
    QCOMPARE(translator->language(), 1);
    QCOMPARE(translator->autoLanguage(), false);
    // The missing flag is written back as "true".
    QCOMPARE(Settings::instance()->getSettings(Settings::LanguageAuto).toString(), QStringLiteral("true"));
}

// A stored number that names no language keeps the texts on screen.
void TestTranslator::unknownStoredLanguage()
{
    Translator *translator = Translator::instance();
    store(QStringLiteral("false"), 3);
    translator->init();
    QCOMPARE(shown(), languageText(3));

    // 5 names no language: language() reports it, but the Russian texts installed before stay.
    store(QStringLiteral("false"), 5);
    translator->init();
    QCOMPARE(translator->language(), 5);
    QCOMPARE(shown(), languageText(3));

    QSignalSpy changed(translator, &Translator::languageChanged);
    // Writing 5 while language() already reads 5 emits no signal.
    translator->setLanguage(5);
    QCOMPARE(changed.count(), 0);
}

void TestTranslator::writeLanguage()
{
    Translator *translator = Translator::instance();
    store(QStringLiteral("false"), 0);
    translator->init();
    QSignalSpy changed(translator, &Translator::languageChanged);
    Settings *settings = Settings::instance();

    // FR_FR is 2, so the French fixture shows and 2 is stored.
    translator->setLanguage(Translator::FR_FR);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(), languageText(2));
    QCOMPARE(settings->getSettings(Settings::LanguageType).toInt(), 2);

    // The same value again: nothing.
    translator->setLanguage(Translator::FR_FR);
    QCOMPARE(changed.count(), 1);

    // The system's language is installed but not stored.
    translator->setLanguage(Translator::Auto);
    // One signal each for FR_FR and Auto; Auto reads back as -1 while the stored type keeps the
    // last real language.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(translator->language(), -1);
    QCOMPARE(shown(), languageText(Translator::Auto));
    QCOMPARE(settings->getSettings(Settings::LanguageType).toInt(), 2);

    translator->setLanguage(Translator::ZH_CN);
    QCOMPARE(shown(), languageText(1));
    translator->setLanguage(Translator::EN_GB);
    // Four signals so far: FR_FR, Auto, ZH_CN and EN_GB.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(shown(), QStringLiteral("Hello"));
    QCOMPARE(settings->getSettings(Settings::LanguageType).toInt(), 0);

    // Through the property system, as the pages write it.
    QVERIFY(translator->setProperty("language", int(Translator::RU_RU)));
    QCOMPARE(shown(), languageText(3));
}

// The flag is stored; the texts on screen stay until a language is written.
void TestTranslator::writeAutoLanguageAlone()
{
    Translator *translator = Translator::instance();
    store(QStringLiteral("false"), 1);
    translator->init();
    QSignalSpy changed(translator, &Translator::languageChanged);

    // Storing the flag alone neither retranslates nor emits; the Chinese texts stay.
    translator->setAutoLanguage(true);
    QCOMPARE(translator->autoLanguage(), true);
    QCOMPARE(Settings::instance()->getSettings(Settings::LanguageAuto).toString(), QStringLiteral("true"));
    QCOMPARE(shown(), languageText(1));
    QCOMPARE(changed.count(), 0);
}

// Following the system with Chinese stored, then unticking the check box with
// Chinese still chosen in the list: Chinese shows.
void TestTranslator::untickingFollowSystemSwitches()
{
    Translator *translator = Translator::instance();
    store(QStringLiteral("true"), 1);
    // The flag set with type 1: language() reads 1, yet the system's texts show.
    translator->init();
    QCOMPARE(translator->language(), 1);
    QCOMPARE(shown(), languageText(Translator::Auto));

    QSignalSpy changed(translator, &Translator::languageChanged);
    translator->setAutoLanguage(false);
    // The same value as language() reads, yet one signal and a retranslation follow, because the
    // texts on screen are the system's and not Chinese.
    translator->setLanguage(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(), languageText(1));
    QCOMPARE(Settings::instance()->getSettings(Settings::LanguageAuto).toString(), QStringLiteral("false"));
}

// isLoading reads true only for code that runs during the retranslation.
void TestTranslator::loadingDuringRetranslation()
{
    Translator *translator = Translator::instance();
    // English first, so the switch to Russian is a real change that retranslates the probe.
    translator->setLanguage(Translator::EN_GB);
    translator->setLanguage(Translator::RU_RU);
    // The binding ran during the retranslation and saw isLoading true; afterwards it reads false
    // again.
    QCOMPARE(m_probe->property("loading").toBool(), true);
    QCOMPARE(translator->isLoading(), false);
}

void TestTranslator::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("lookIn");  // Qt's file dialog's "Look in:", as it must read
    QTest::addColumn<QString>("locale");  // the form of the sizes and dates beside it

    QTest::newRow("english") << int(Translator::EN_GB) << "Look in:" << "en_GB";
    QTest::newRow("chinese") << int(Translator::ZH_CN) << QString::fromUtf8("查找范围：") << "zh_CN";
    QTest::newRow("french") << int(Translator::FR_FR) << QString::fromUtf8("Voir dans :") << "fr_FR";
    QTest::newRow("russian") << int(Translator::RU_RU) << QString::fromUtf8("Перейти к:") << "ru_RU";
    // The system's: French where its translation ships, English where not.
    const bool frenchSystem = QLocale::system().name() == QLatin1String("fr_FR");
    // Depends on LC_ALL: only a French system locale has a shipped translation.
    QTest::newRow("following the system") << int(Translator::Auto)
                                          << (frenchSystem ? QString::fromUtf8("Voir dans :") : QStringLiteral("Look in:"))
                                          << (frenchSystem ? "fr_FR" : "en_GB");
}

// Qt's own texts (its file dialogs, standard buttons) speak the language of
// the program's texts, and English with them; the sizes and dates Qt writes
// beside them take the same language's form.
void TestTranslator::qtTextsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, lookIn);
    QFETCH(QString, locale);
    Translator *translator = Translator::instance();
    // Switches to a different language first so the next call is a real change: RU_RU before the
    // English row, EN_GB before every other row, Auto included.
    translator->setLanguage(language == Translator::EN_GB ? int(Translator::RU_RU) : int(Translator::EN_GB));
    translator->setLanguage(language);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    // shownLocale is what Qt formats sizes and dates with, e.g. fr_FR for French.
    QCOMPARE(translator->shownLocale().name(), locale);
}

void TestTranslator::shippedTranslations_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files =
        QDir(QStringLiteral(TOLVANE_SOURCE_DIR "/translations")).entryList({QStringLiteral("*.ts")}, QDir::Files);
    // entryList sorts by name by default; a .ts file added or removed fails here until the rows
    // are updated.
    QCOMPARE(files, QStringList({"fr_FR.ts", "ru_RU.ts", "zh_CN.ts"}));
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file.chopped(3);
}

// Every shipped translation is complete and builds into a file that loads.
void TestTranslator::shippedTranslations()
{
    QFETCH(QString, name);
    QFile ts(QStringLiteral(TOLVANE_SOURCE_DIR "/translations/") + name + QStringLiteral(".ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("TS")) {
            // The language attribute of the root TS element must equal the file name, e.g.
            // "fr_FR".
            QCOMPARE(xml.attributes().value(QLatin1String("language")).toString(), name);
        } else if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString where = context + QLatin1String(": ") + source;
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // Any type attribute on a translation fails, naming the type and "context: source".
            QVERIFY2(type.isEmpty(), qPrintable(QStringLiteral("%1 translation: %2").arg(type, where)));
            // Plural forms are child elements; their texts count together.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // A translation of only whitespace counts as empty.
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(QStringLiteral("empty translation: ") + where));
        }
    }
    // A parse error ends the loop early, so without this check a broken file would pass.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    QTranslator qm;
    // The .ts is the source; this checks that its built .qm exists in the build tree and loads.
    QVERIFY(qm.load(shippedQm(name)));
}

// The shipped .ts files hold exactly the texts of the sources: a text added to
// the sources without running tools/update-translations (and translating it)
// fails here.
void TestTranslator::shippedTranslationsFollowSources()
{
    // The script updates copies in a temporary folder so the shipped files are never changed by
    // the test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList copies;
    const QDir shippedDir(QStringLiteral(TOLVANE_SOURCE_DIR "/translations"));
    for (const QString &file : shippedDir.entryList({QStringLiteral("*.ts")}, QDir::Files)) {
        copies << dir.filePath(file);
        QVERIFY(QFile::copy(shippedDir.filePath(file), copies.last()));
    }
    QVERIFY(!copies.isEmpty());
    QProcess update;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script is given the lupdate of the build through the LUPDATE environment variable.
    env.insert(QStringLiteral("LUPDATE"), QStringLiteral(TOLVANE_LUPDATE));
    update.setProcessEnvironment(env);
    update.start(QStringLiteral(TOLVANE_SOURCE_DIR "/tools/update-translations"), copies);
    // Waits at most 60 seconds; a timeout or a failed start reports the process error.
    QVERIFY2(update.waitForFinished(60000), qPrintable(update.errorString()));
    // A crash or non-zero exit fails with the script's standard error as the message.
    QVERIFY2(update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0,
             update.readAllStandardError().constData());

    for (const QString &copy : qAsConst(copies)) {
        const QStringList before = messageKeys(shippedDir.filePath(QFileInfo(copy).fileName()));
        const QStringList after = messageKeys(copy);
        // An empty shipped list means the file could not be read or holds no messages, which would
        // make the comparison meaningless.
        QVERIFY(!before.isEmpty());
        QStringList added;
        // Compared by membership, so order and duplicates do not matter; only keys present on one
        // side are reported.
        for (const QString &key : after) {
            if (!before.contains(key))
                added << key;
        }
        QStringList gone;
        for (const QString &key : before) {
            if (!after.contains(key))
                gone << key;
        }
        QVERIFY2(added.isEmpty() && gone.isEmpty(),
                 qPrintable(QStringLiteral("%1 is not up to date (run tools/update-translations);\nnew: %2\ngone: %3")
                                .arg(QFileInfo(copy).fileName(), added.join(QLatin1String(" | ")),
                                     gone.join(QLatin1String(" | ")))));
    }
}

void TestTranslator::shippedTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("expected");

    // Row names read like "fr_FR DevComm: None".
    const auto row = [](const char *name, const char *context, const char *source, const char *expected) {
        QTest::addRow("%s %s: %s", name, context, source)
            << QString::fromLatin1(name) << QByteArray(context) << QByteArray(source) << QString::fromUtf8(expected);
    };
    row("zh_CN", "ServiceEMail", "UPS Alarm", "UPS告警");
    row("fr_FR", "ServiceEMail", "sending failed", "échec de l'envoi");
    row("ru_RU", "ServiceEMail", "Daily Report", "Ежедневный отчёт");
    row("ru_RU", "ServiceEMail", "Temperature(℃)", "Температура (℃)");
    row("zh_CN", "TableModelDevData", "Input Voltage(V)", "输入电压(V)");
    row("fr_FR", "TableModelDevData", "UPS Load(%)", "Charge de l'ASI (%)");
    row("ru_RU", "TableModelAlarm", "Alarm", "Аварийный сигнал");
    row("fr_FR", "DevComm", "None", "Aucun");
    // A text looked up in a context that does not hold it stays as it is.
    row("fr_FR", "ServiceEMail", "Input voltage fault", "Input voltage fault");
    // The Alarm context does not hold "UPS Alarm", so the source text comes back unchanged.
    row("zh_CN", "Alarm", "UPS Alarm", "UPS Alarm");
}

void TestTranslator::shippedTexts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, expected);
    // Installed for this function only and removed on return, so rows do not leak into one
    // another; the newest installed translator is searched first.
    ShippedTranslation shipped(name);
    QVERIFY(shipped.loaded());
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), expected);
}

// Alarm texts as the alarm list, the mails and the history show them.
void TestTranslator::shippedAlarmTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zh_CN mains fault") << "zh_CN" << int(Alarm::MainsFault) << QString::fromUtf8("输入电压故障");
    QTest::newRow("fr_FR mains fault") << "fr_FR" << int(Alarm::MainsFault) << QString::fromUtf8("Défaut de tension d'entrée");
    QTest::newRow("ru_RU mains fault") << "ru_RU" << int(Alarm::MainsFault)
                                       << QString::fromUtf8("Неисправность входного напряжения");
    QTest::newRow("zh_CN cleared") << "zh_CN" << 0x10000 + 1 + 500 << QString::fromUtf8("已恢复：输入电压高");
    QTest::newRow("fr_FR cleared") << "fr_FR" << 0x10000 + 1 + 500 << QString::fromUtf8("Rétabli : Tension d'entrée haute");
    QTest::newRow("ru_RU cleared") << "ru_RU" << 0x20000 + 69 + 500 << QString::fromUtf8("Устранено: Конец разряда батареи");
    QTest::newRow("fr_FR degrees") << "fr_FR" << 0x20000 + 118
                                   << QString::fromUtf8("Température ambiante >40℃ ou < -20℃");
    QTest::newRow("zh_CN degrees") << "zh_CN" << 0x10000 + 130 << QString::fromUtf8("电池过温(充电时>50℃)");
}

void TestTranslator::shippedAlarmTexts()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, expected);
    ShippedTranslation shipped(name);
    QVERIFY(shipped.loaded());
    // alarmText gets its wording through the installed translation, so the expected text changes
    // with the row's language.
    QCOMPARE(Alarm::instance()->alarmText(code), expected);
}

TOLVANE_TEST_MAIN(TestTranslator)
#include "tst_translator.moc"
