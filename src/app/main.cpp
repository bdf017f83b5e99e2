#include "database/database.h"
#include "log/messagelog.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

namespace {

const char kAppName[] = "Tolvane Pro 2";
const char kAppVersion[] = "v1.0.17";

void createDataDirectories()
{
    const QString root = Settings::instance()->dataPath();
    for (const char *folder : {"/log", "/cfg", "/data", "/data/self_test", "/log/output"}) {
        const QString path = root + QLatin1String(folder);
        if (!QDir(path).exists())
            QDir().mkdir(path);
    }
}

void setApplicationFont()
{
    const int id = QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath()
                                                     + QStringLiteral("/cfg/font.ttf"));
    if (id < 0)
        return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return;
    QFont font(families.first());
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QString::fromUtf8(kAppName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kAppVersion));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    createDataDirectories();
    setApplicationFont();
    installMessageHandler();
    QLocale::setDefault(QLocale::c());

    Settings::instance()->init();
    Database::instance()->init();

    int exitCode = -1;
    {
        QQuickView view;
        view.setFlags(Qt::Window | Qt::FramelessWindowHint);
        QQmlContext *context = view.rootContext();
        context->setContextProperty(QStringLiteral("appVersion"), QString::fromUtf8(kAppVersion));
        context->setContextProperty(QStringLiteral("appName"), QString::fromUtf8(kAppName));
        context->setContextProperty(QStringLiteral("appIcon"), QStringLiteral("Tolvine.ico"));
        context->setContextProperty(QStringLiteral("window"), &view);
        context->setContextProperty(QStringLiteral("appDir"), QCoreApplication::applicationDirPath());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/qml/main.qml"), QUrl::TolerantMode));
        if (!view.rootObject()) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                            QStringLiteral("Load configuration failed!"), QMessageBox::Ok);
            box.exec();
            return -1;
        }
        QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QCoreApplication::quit);

        const bool hidden = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("-srv");
        if (hidden) {
            view.hide();
        } else {
            view.raise();
            view.show();
        }
        exitCode = app.exec();
    }
    return exitCode;
}
