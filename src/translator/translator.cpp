#include "translator/translator.h"

#include "log/logcategories.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QTranslator>

namespace {

// The locale of each fixed language: its translation file is
// "translations/<locale>.qm" below the program directory, and Qt's own texts
// (file dialogs, standard buttons) go with it in the same locale; an empty
// name shows the source texts.
const struct {
    int language;
    const char *locale;
} kLanguageLocales[] = {
    {Translator::EN_GB, ""},
    {Translator::ZH_CN, "zh_CN"},
    {Translator::FR_FR, "fr_FR"},
    {Translator::RU_RU, "ru_RU"},
};

bool isKnownLanguage(int language)
{
    return language >= Translator::Auto && language <= Translator::RU_RU;
}

// The locale of a language, the system's for Auto; empty for the source texts.
QString localeName(int language)
{
    if (language == Translator::Auto)
        return QLocale::system().name();
    for (const auto &entry : kLanguageLocales) {
        if (entry.language == language)
            return QString::fromLatin1(entry.locale);
    }
    return QString();
}

// The program's translations, beside the program: "<locale>.qm".
QString translationsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

// Loads Qt's translations ("qt_<locale>.qm", which pulls in those of the
// modules) for a locale: from the program's translations folder when they
// ship there, else from Qt's own folder.
bool loadQtTranslations(QTranslator &translator, const QString &name)
{
    const QLocale locale(name);
    return translator.load(locale, QStringLiteral("qt"), QStringLiteral("_"), translationsFolder())
        || translator.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

} // namespace

class TranslatorPrivate
{
public:
    explicit TranslatorPrivate(Translator *owner)
        : q(owner)
    {
    }

    void loadLanguage(int language);

    Translator *q;
    QPointer<QQmlEngine> engine;
    QTranslator translator;
    // Qt's own texts in the same language.
    QTranslator qtTranslator;
    int language = Translator::EN_GB;
    bool autoLanguage = true;
    bool isLoading = false;
    // What is on screen: the source texts until a language is installed.
    int installed = Translator::EN_GB;
    // The locale of the translation on screen; empty for the source texts.
    QString shownLocale;
};

void TranslatorPrivate::loadLanguage(int value)
{
    if (!isKnownLanguage(value))
        return;
    isLoading = true;

    const QString locale = localeName(value);
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::removeTranslator(&qtTranslator);
    shownLocale.clear();
    if (!locale.isEmpty()) {
        const QString path = translationsFolder() + QLatin1Char('/') + locale + QStringLiteral(".qm");
        // A failed load leaves the translator empty: the source texts show.
        const bool loaded = translator.load(path);
        if (!loaded && (value != Translator::Auto || QFileInfo::exists(path)))
            qCWarning(lcTranslator, "cannot load %s; the English texts are shown", qPrintable(path));
        // Qt's texts follow only a language of the program's own, so that a
        // dialog never speaks another language than the window around it.
        if (loaded) {
            shownLocale = locale;
            if (loadQtTranslations(qtTranslator, locale))
                QCoreApplication::installTranslator(&qtTranslator);
            else
                qCWarning(lcTranslator, "no translations of Qt's own texts for %s; they are shown in English",
                          qPrintable(locale));
        }
        QCoreApplication::installTranslator(&translator);
    }
    installed = value;

    if (engine)
        engine->retranslate();
    isLoading = false;
}

Translator::Translator(QObject *parent)
    : QObject(parent)
    , d(new TranslatorPrivate(this))
{
}

Translator::~Translator()
{
    QCoreApplication::removeTranslator(&d->translator);
    QCoreApplication::removeTranslator(&d->qtTranslator);
    delete d;
}

Translator *Translator::instance()
{
    static Translator *translator = new Translator;
    return translator;
}

void Translator::setEngine(QQmlEngine *engine)
{
    d->engine = engine;
}

int Translator::language() const
{
    return d->language;
}

void Translator::setLanguage(int language)
{
    // An unchanged number still installs when something else is on screen:
    // after following the system, choosing the stored language again must
    // switch to it.
    if (language == d->language && (language == d->installed || !isKnownLanguage(language)))
        return;
    d->language = language;
    if (language != Auto)
        Settings::instance()->setSettings(Settings::LanguageType, language);
    d->loadLanguage(language);
    emit languageChanged();
}

bool Translator::autoLanguage() const
{
    return d->autoLanguage;
}

void Translator::setAutoLanguage(bool autoLanguage)
{
    if (autoLanguage == d->autoLanguage)
        return;
    d->autoLanguage = autoLanguage;
    Settings::instance()->setSettings(Settings::LanguageAuto, autoLanguage);
}

bool Translator::isLoading() const
{
    return d->isLoading;
}

QLocale Translator::shownLocale() const
{
    return d->shownLocale.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedKingdom) : QLocale(d->shownLocale);
}

void Translator::init()
{
    Settings *settings = Settings::instance();
    const QVariant storedAuto = settings->getSettings(Settings::LanguageAuto);
    if (storedAuto.isValid()) {
        d->autoLanguage = storedAuto.toBool();
        d->language = settings->getSettings(Settings::LanguageType).toInt();
        d->loadLanguage(d->autoLanguage ? Auto : d->language);
    } else {
        d->loadLanguage(Auto);
        settings->setSettings(Settings::LanguageAuto, true);
    }
    emit languageChanged();
}

void Translator::installSystemLanguage()
{
    d->loadLanguage(Auto);
}
