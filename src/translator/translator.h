#pragma once

#include <QLocale>
#include <QObject>

class QQmlEngine;
class TranslatorPrivate;

// Chooses the interface language (a fixed one or the system's), installs its
// translation file from <program directory>/translations/ and lets the QML
// engine re-evaluate every translated text at once.
class Translator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool autoLanguage READ autoLanguage WRITE setAutoLanguage)
    Q_PROPERTY(bool isLoading READ isLoading)
public:
    enum Language {
        Auto = -1,  // the system locale's translation, if one ships
        EN_GB = 0,  // the source texts
        ZH_CN = 1,
        FR_FR = 2,
        RU_RU = 3,
    };
    Q_ENUM(Language)

    static Translator *instance();
    ~Translator() override;

    // The engine whose texts are re-evaluated after each change.
    void setEngine(QQmlEngine *engine);

    int language() const;
    void setLanguage(int language);
    bool autoLanguage() const;
    void setAutoLanguage(bool autoLanguage);
    bool isLoading() const;
    // The locale of the texts on screen, for what Qt formats beside them
    // (sizes and dates in file dialogs): British English while the source
    // texts show.
    QLocale shownLocale() const;

    // Reads the stored language settings and installs that language.
    Q_INVOKABLE void init();
    // Installs the system's language without reading or writing the settings:
    // for what is told before they may be read.
    void installSystemLanguage();

signals:
    void languageChanged();

private:
    explicit Translator(QObject *parent = nullptr);
    Q_DISABLE_COPY(Translator)
    TranslatorPrivate *d;
};
