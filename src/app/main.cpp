#include "app/programicon.h"
#include "app/quickbackend.h"
#include "crashdump/crashdump.h"
#include "devcomm/devcomm.h"
#include "handover/linkrequest.h"
#include "log/logcategories.h"
#include "log/messagelog.h"
#include "models/listmodelemailuser.h"
#include "platform/stopsignals.h"
#include "qmlregistration/qmlregistration.h"
#include "serviceemail/serviceemail.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/servicescheduletask.h"
#include "settings/settings.h"
#include "singleinstance/singleapplication.h"
#include "startup/startup.h"
#include "translator/translator.h"

#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

const int kMessageTimeoutMs = 5000;

// Root does not work through folders that another account can change (see
// Startup::dataRootRefusal): the line that says so and how to go on, in the
// system's language (the user's choice lies in those folders), on standard
// error and, where there is a display, in a message box. Nothing has been
// written below the data root.
int refuseDataRoot(Startup::DataRootRefusal refusal)
{
    Translator::instance()->installSystemLanguage();
    // Asked again in that language, which the reasons are told in too.
    const Startup::DataRootRefusal told = Startup::dataRootRefusal();
    if (told.isRefused())
        refusal = told;
    const char *text = refusal.fault.foreignOwner
                           ? QT_TRANSLATE_NOOP("App", "%1 does not run as root over %2: %3; start %1 as that account.")
                           : QT_TRANSLATE_NOOP("App", "%1 does not run as root over %2: %3; start %1 as the account "
                                                      "that owns the data, or take the write right from the others "
                                                      "(chmod go-w).");
    const QString name = QString::fromUtf8(Startup::ProgramName);
    const QString line = QCoreApplication::translate("App", text).arg(name, refusal.folder, refusal.cause());
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        QMessageBox box(QMessageBox::Critical, name, line, QMessageBox::Ok);
        box.exec();
    }
    return -1;
}

// The data folders below the data root. They are made with their parents: on
// a first start the per-user data root itself does not exist yet.
void createDataDirectories()
{
    const QString root = Settings::instance()->dataPath();
    for (const QString &folder : Settings::dataFolders()) {
        const QString path = root + folder;
        if (!QDir(path).exists())
            QDir().mkpath(path);
    }
}

// The font that ships beside the program, at 9 points; without it the
// platform's default font stays.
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

// The window manager's close of the window (Alt+F4, a task bar's "Close")
// sends it to the tray, as the title bar's close button does: only "Quit"
// in the tray menu ends the program.
class HideOnClose : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        qCInfo(lcApp, "The window was closed: it goes to the tray");
        event->ignore();
        static_cast<QWindow *>(watched)->hide();
        return true;
    }
};

// Another start of the program asked for the window: bring it up, also from
// the tray (hidden) or from the task bar (minimised).
void bringToFront(QQuickView &view)
{
    qCInfo(lcApp, "Another start of the program: showing the window");
    if (view.windowStates() & Qt::WindowMinimized)
        view.setWindowStates(view.windowStates() & ~Qt::WindowMinimized);
    view.show();
    view.raise();
    view.requestActivate();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QString::fromUtf8(Startup::ProgramName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(Startup::ProgramVersion));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // At the end of a session Qt would otherwise ask every window to close
    // and, as the window refuses, cancel the logout; the session manager's
    // end then quits the application.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    SingleApplication app(argc, argv);
    // Hidden to the tray, the program has no window; only "Quit" ends it.
    app.setQuitOnLastWindowClosed(false);

    // Before anything is written below the data root: its folders, the log,
    // the settings file, the database.
    const Startup::DataRootRefusal refusal = Startup::dataRootRefusal();
    if (refusal.isRefused())
        return refuseDataRoot(refusal);

    // A second start only hands over to the running instance; it touches no
    // file below the data root.
    if (app.isRunning())
        return app.sendMessage(QString(), kMessageTimeoutMs) ? 0 : 1;

    createDataDirectories();
    setApplicationFont();
    ProgramIcon::install();
    installCrashHandler();
    installMessageHandler();
    QLocale::setDefault(QLocale::c());

    // A stop request (SIGTERM at the end of a session or before a power-off,
    // SIGINT) ends the program as "Quit" does, so that what has to happen at
    // the end happens: the waiting mails are kept for later.
    StopSignals stopSignals;
    if (stopSignals.install())
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [] {
            qCInfo(lcApp, "Asked to stop: the program ends");
            QCoreApplication::quit();
        });
    else
        qCWarning(lcApp, "The program cannot take stop signals; SIGTERM ends it at once");

    // Destroyed in the reverse order: the view (with its engine), then the
    // scheduler, then the application object.
    std::optional<ServiceScheduleTask> scheduler;
    Startup::startCore([&scheduler] { return &scheduler.emplace(); });

    // The link is tried from now on: where the service holds it, every 100 ms
    // once the event loop runs, until the service lets go of it. Taken, it
    // goes on where the service (or the last run) left it: the alarm list,
    // the status the first replies are compared with and a running shutdown
    // countdown go on from the stored alarms.
    DevComm::instance()->start();

    // Before the first Qt Quick window: its renderer is fixed from then on.
    QuickBackend::apply();
    QQuickView view;
    view.setFlags(Qt::Window | Qt::FramelessWindowHint);
    HideOnClose hideOnClose;
    view.installEventFilter(&hideOnClose);
    registerQmlTypes();

    QQmlContext *context = view.rootContext();
    context->setContextProperty(QStringLiteral("appVersion"), QString::fromUtf8(Startup::ProgramVersion));
    context->setContextProperty(QStringLiteral("appName"), QString::fromUtf8(Startup::ProgramName));
    context->setContextProperty(QStringLiteral("appIcon"), QStringLiteral("Tolvine.ico"));
    context->setContextProperty(QStringLiteral("listModelScheduleTask"), scheduler->model());
    context->setContextProperty(QStringLiteral("listModelEMailUser"), ServiceEMail::instance()->userModel());
    context->setContextProperty(QStringLiteral("window"), &view);
    context->setContextProperty(QStringLiteral("appDir"), QCoreApplication::applicationDirPath());

    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qml/main.qml"), QUrl::TolerantMode));
    if (!view.rootObject()) {
        qCWarning(lcApp, "Load configuration failed!");
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                        QStringLiteral("Load configuration failed!"), QMessageBox::Ok);
        box.exec();
        return -1;
    }

    QObject::connect(&app, &SingleApplication::messageReceived, &view, [&view] { bringToFront(view); });
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QCoreApplication::quit);

    Translator::instance()->setEngine(view.engine());
    Translator::instance()->init();

    // The window is loaded and the event loop runs next: the program can
    // watch the UPS from now on, so the service, which watches it meanwhile,
    // may let go of the link.
    LinkRequest::ask(Settings::instance()->dataPath());

    const QStringList arguments = QCoreApplication::arguments();
    const bool hidden = arguments.size() > 1 && arguments.at(1) == QLatin1String("-srv");
    if (hidden) {
        view.hide();
    } else {
        view.raise();
        view.show();
    }
    qCInfo(lcApp, "%s %s started, window %s", Startup::ProgramName, Startup::ProgramVersion,
           hidden ? "hidden" : "shown");

    return app.exec();
}
