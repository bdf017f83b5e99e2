// Starts the desktop program as a user would, on a private X server, each run
// in a data root and runtime folder of its own, and looks at what it leaves
// below the data root, in its log and on the screen.
#include "app/programwindows.h"
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "common/xvfbserver.h"
#include "startup/startup.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const char kAppName[] = "Tolvane Pro 2";
const int kStartTimeoutMs = 15000;

// One user's world for the program: the per-user data folder it falls back to
// and the runtime folder where the single-instance guard lives.
struct UserHome
{
    QTemporaryDir data;
    QTemporaryDir runtime;

    QString dataRoot() const { return data.path() + QLatin1Char('/') + QLatin1String(kAppName); }

    QString logText() const
    {
        QString text;
        const QDir logDir(dataRoot() + QStringLiteral("/log"));
        for (const QString &name : logDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile file(logDir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
};

// Every file and folder below a folder, with sizes, to see that a run changed nothing.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        entries << info.fileName() + QLatin1Char(':') + QString::number(info.isDir() ? -1 : info.size());
        if (info.isDir())
            for (const QString &inner : snapshot(info.filePath()))
                entries << info.fileName() + QLatin1Char('/') + inner;
    }
    return entries;
}

QStringList tablesOf(const QString &databaseFile)
{
    QStringList tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%' order by name"), db);
            while (query.next())
                tables << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return tables;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private:
    XvfbServer m_xvfb;
    std::unique_ptr<ProgramWindows> m_windows;
    QList<QProcess *> m_running;

    QProcessEnvironment environment(const UserHome &home) const
    {
        return environment(home.data.path(), home.runtime.path());
    }

    QProcessEnvironment environment(const QString &dataHome, const QString &runtime) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return env;
    }

    // Starts a running instance and waits for its start-up line in the log.
    QProcess *startFirst(const UserHome &home, const QStringList &arguments = {})
    {
        return startFirst(home, arguments, environment(home));
    }

    QProcess *startFirst(const UserHome &home, const QStringList &arguments, const QProcessEnvironment &env)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(WENDRA), arguments);
        m_running << process;
        if (!process->waitForStarted(5000))
            return nullptr;
        const auto started = [&home] { return home.logText().contains(QStringLiteral(" started, window ")); };
        const bool ended = QTest::qWaitFor([&] { return started() || process->state() != QProcess::Running; },
                                           kStartTimeoutMs);
        return ended && started() ? process : nullptr;
    }

    // A later start of the program; its exit code, or -2 when it hangs.
    int startSecond(const QProcessEnvironment &env, const QStringList &arguments = {})
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(WENDRA), arguments);
        if (!second.waitForFinished(kStartTimeoutMs)) {
            second.kill();
            second.waitForFinished(5000);
            return -2;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
    }

    // A settings file that links the program to the UPS on port, with more
    // lines of its own for the [ups] section.
    static void writeLinkSettings(const UserHome &home, const QString &port, const QByteArray &moreUps = QByteArray())
    {
        QVERIFY(QDir().mkpath(home.dataRoot() + QStringLiteral("/cfg")));
        QFile config(home.dataRoot() + QStringLiteral("/cfg/config.cfg"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[ups]\ncommType=1\ncomPort=" + port.toUtf8() + "\n" + moreUps);
    }

    static void stop(QProcess *process)
    {
        if (process->state() == QProcess::NotRunning)
            return;
        if (process->processId() > 0)
            ::kill(pid_t(process->processId()), SIGCONT);  // a stopped process cannot take SIGTERM
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        if (QDir(QStringLiteral(TOLVANE_BIN_DIR "/log")).exists())
            QSKIP("build/bin/log exists, so the program would keep its data there; remove it to run this test");
        QVERIFY2(m_xvfb.start(), qPrintable(m_xvfb.errorText()));
        m_windows.reset(new ProgramWindows(m_xvfb.display(), QByteArrayLiteral("wendra")));
        QVERIFY(m_windows->isConnected());
    }

    void cleanup()
    {
        for (QProcess *process : qAsConst(m_running))
            stop(process);
        qDeleteAll(m_running);
        m_running.clear();
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->windows().isEmpty(), 5000);
    }

    void cleanupTestCase() { m_windows.reset(); }

    // A first start in a fresh data root makes its folders, the settings file
    // with its defaults, the database and the day's log.
    void firstStartPreparesTheDataRoot()
    {
        UserHome home;
        QVERIFY(!QDir(home.dataRoot()).exists());
        QVERIFY(startFirst(home));

        const QString root = home.dataRoot();
        for (const char *folder : {"log", "cfg", "data", "data/self_test", "log/output"})
            QVERIFY2(QDir(root + QLatin1Char('/') + QLatin1String(folder)).exists(), folder);

        QSettings config(root + QStringLiteral("/cfg/config.cfg"), QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("ups/saveCycle")).toInt(), 60);
        QCOMPARE(config.value(QStringLiteral("email/dailyTime")).toString(), QStringLiteral("12:00:00"));
        QVERIFY(!config.contains(QStringLiteral("email/receiver")));

        QCOMPARE(tablesOf(root + QStringLiteral("/data/wendra.db")),
                 QStringList({"alarm", "alarm_count", "device_data", "device_data_count", "email_user",
                              "log_self_test", "schedule_task"}));

        // One log file, named by the date of the run.
        const QStringList logs = QDir(root + QStringLiteral("/log")).entryList({QStringLiteral("*.txt")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QDate logDate = QDate::fromString(logs.first().chopped(4), QStringLiteral("yyyy-MM-dd"));
        QVERIFY2(logDate.isValid() && logDate.daysTo(QDate::currentDate()) <= 1, qPrintable(logs.first()));
        const QString log = home.logText();
        // The version that the build's project() names.
        QVERIFY(log.contains(QStringLiteral("] Information: App: Tolvane Pro 2 %1 started, window shown\r\n")
                                 .arg(QLatin1String(Startup::ProgramVersion))));
        QVERIFY2(!log.contains(QStringLiteral("qrc:/qml/")), qPrintable(log));

        // The window of the interface is on the screen.
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);
    }

    // The window carries the program's icon in each of its sizes, for the
    // window manager and the task bar.
    void windowCarriesTheProgramIcon()
    {
        UserHome home;
        QVERIFY(startFirst(home));
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);
        xcb_window_t window = 0;
        for (const ProgramWindows::Window &shown : m_windows->windows())
            if (shown.viewable)
                window = shown.id;
        QVector<int> sizes = m_windows->iconSizes(window);
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, QVector<int>({16, 32, 48, 64, 128, 256}));
    }

    // Only "-srv", exactly and as the first argument, starts hidden. Whatever
    // the state, a later start exits with 0, changes nothing below its data
    // root and brings the window up.
    void secondStartShowsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("no argument") << QStringList() << false;
        QTest::newRow("-srv") << QStringList({"-srv"}) << true;
        QTest::newRow("-SRV") << QStringList({"-SRV"}) << false;
        QTest::newRow("-srv second") << QStringList({"x", "-srv"}) << false;
    }

    void secondStartShowsTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        UserHome home;
        QVERIFY(startFirst(home, arguments));
        QVERIFY(home.logText().contains(hidden ? QStringLiteral(" started, window hidden\r\n")
                                               : QStringLiteral(" started, window shown\r\n")));
        if (hidden) {
            // Nothing to wait for: the program's event loop gets a moment in
            // which it would map a window it should not map.
            QTest::qWait(500);
            QCOMPARE(m_windows->viewableTitles(), QStringList());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);
        }

        // The second start shares the guard (same user, same runtime folder)
        // but sees a data folder of its own, which must stay as it is.
        QTemporaryDir otherData;
        QCOMPARE(startSecond(environment(otherData.path(), home.runtime.path()), arguments), 0);
        QCOMPARE(snapshot(otherData.path()), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);
        QVERIFY(home.logText().contains(
            QStringLiteral("] Information: App: Another start of the program: showing the window\r\n")));
    }

    // The running instance is stopped and never answers: the later start
    // gives up after its time-out and exits with 1.
    void unansweredPeerGivesOne()
    {
        UserHome home;
        QProcess *first = startFirst(home, {QStringLiteral("-srv")});
        QVERIFY(first);
        ::kill(pid_t(first->processId()), SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(startSecond(environment(home)), 1);
        QVERIFY(clock.elapsed() >= 4500);
    }

    // The running program watches a UPS on a serial line and mails to a
    // real server: a mains failure the UPS reports reaches the recipient.
    void mainsFailureIsMailed()
    {
        UpsSimulator ups;
        QVERIFY(ups.start());
        QVERIFY(ups.set({{"status", "10001000"}})); // the mains has failed
        SmtpTestServer smtp;
        smtp.start();
        QVERIFY(smtp.waitReady());

        UserHome home;
        const QString root = home.dataRoot();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/cfg")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/data")));
        {
            QSettings config(root + QStringLiteral("/cfg/config.cfg"), QSettings::IniFormat);
            config.setValue(QStringLiteral("ups/commType"), 1);
            config.setValue(QStringLiteral("ups/comPort"), ups.portName());
            config.setValue(QStringLiteral("email/enable"), true);
            config.setValue(QStringLiteral("email/serverAddr"), QStringLiteral("127.0.0.1"));
            config.setValue(QStringLiteral("email/serverPort"), smtp.port());
            config.setValue(QStringLiteral("email/userAddr"), QStringLiteral("ups@example.org"));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("recipients"));
            db.setDatabaseName(root + QStringLiteral("/data/wendra.db"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("create table email_user(id integer primary key autoincrement, "
                                              "dateTime datetime not null default(datetime('now', 'localtime')), "
                                              "user text not null)")));
            QVERIFY(query.exec(QStringLiteral("insert into email_user(user) values('admin@example.org')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("recipients"));

        QVERIFY(startFirst(home, {QStringLiteral("-srv")}));
        const auto mailed = [&smtp] {
            for (const QJsonObject &mail : smtp.mails()) {
                if (SmtpTestServer::body(mail).contains("Input voltage fault"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mailed(), 20000);
    }

    // The window manager's close (WM_DELETE_WINDOW: Alt+F4, a task bar's
    // "Close") hides the window as the title bar's close does: the program
    // goes on watching the UPS, and a later start brings the window back. A
    // session's end (SIGTERM) still ends it.
    void windowManagersCloseHidesTheWindow()
    {
        UpsSimulator ups;
        QVERIFY(ups.start());
        UserHome home;
        writeLinkSettings(home, ups.portName());
        QProcess *program = startFirst(home);
        QVERIFY(program);
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);
        QVERIFY(ups.waitForCommands(1, 10000));

        m_windows->close(m_windows->viewableWindow(m_windows->viewableTitles().first()));
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles(), QStringList(), 5000);
        // Still polling: commands keep coming after the close.
        const int polled = ups.commands().size();
        QVERIFY(ups.waitForCommands(polled + 3, 10000));
        QCOMPARE(program->state(), QProcess::Running);
        QVERIFY(home.logText().contains(QStringLiteral("] Information: App: The window was closed: it goes to the tray\r\n")));

        QCOMPARE(startSecond(environment(home)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);

        program->terminate();
        QVERIFY(program->waitForFinished(10000));
    }

    // A settings value that QSettings cannot read (here a list that claims
    // 811 million items) is taken as missing: the program starts with the
    // default in its place, names the key once in its log and watches the UPS.
    void unreadableSettingsValue()
    {
        UpsSimulator ups;
        QVERIFY(ups.start());
        UserHome home;
        writeLinkSettings(home, ups.portName(), "saveCycle=@Variant(\\0\\0\\0\\x31\\x30\\x5f\\x32)\n");
        QVERIFY(startFirst(home, {QStringLiteral("-srv")}));
        QVERIFY(ups.waitForCommands(3, 10000));
        QCOMPARE(home.logText().count(QStringLiteral("Warning: Settings: The value of ups/saveCycle in ")), 1);
        QSettings config(home.dataRoot() + QStringLiteral("/cfg/config.cfg"), QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("ups/saveCycle")).toInt(), 60);
        QCOMPARE(config.value(QStringLiteral("ups/comPort")).toString(), ups.portName());
    }

    // With no renderer chosen by the user, the program takes Qt Quick's
    // software renderer where OpenGL comes only from a software rasteriser
    // (an X server without a GPU, as here) and says so in its log; a renderer
    // that the user has chosen stays. Either way the window comes up.
    void rendererFollowsOpenGL_data()
    {
        QTest::addColumn<QString>("userChoice"); // QT_QUICK_BACKEND, empty: unset
        QTest::addColumn<bool>("switched");
        QTest::newRow("no choice") << QString() << true;
        QTest::newRow("user's choice") << QStringLiteral("software") << false;
    }

    void rendererFollowsOpenGL()
    {
        QFETCH(QString, userChoice);
        QFETCH(bool, switched);
        UserHome home;
        QProcessEnvironment env = environment(home);
        if (userChoice.isEmpty())
            env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        else
            env.insert(QStringLiteral("QT_QUICK_BACKEND"), userChoice);
        QVERIFY(startFirst(home, {}, env));
        QCOMPARE(home.logText().contains(QStringLiteral("] Information: App: Qt Quick renderer: software (")), switched);
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->viewableTitles().size(), 1, 5000);
    }

    // Root over the per-user data root, not made yet, in a folder of another
    // account: a box says, in the system's language, which folder and what
    // to do; the program ends with -1 once it is closed, and nothing is made
    // in that account's folder.
    void rootRefusesAnotherAccountsFolder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line"); // %1 the data root, %2 the folder at fault
        QTest::newRow("English") << QStringLiteral("C.UTF-8")
                                 << QStringLiteral("Tolvane Pro 2 does not run as root over %1: %2: it belongs to the "
                                                   "account nobody; start Tolvane Pro 2 as that account.");
        QTest::newRow("French") << QStringLiteral("fr_FR.UTF-8")
                                << QStringLiteral("Tolvane Pro 2 ne s'exécute pas en tant que root sur %1 : %2: il "
                                                  "appartient au compte nobody ; lancez Tolvane Pro 2 sous ce compte.");
    }

    void rootRefusesAnotherAccountsFolder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, line);
        if (::geteuid() != 0)
            QSKIP("needs root: the program as root in a folder of another account");
        UserHome home;
        const uid_t nobody = 65534;
        QCOMPARE(::chown(QFile::encodeName(home.data.path()).constData(), nobody, nobody), 0);
        QProcessEnvironment env = environment(home);
        env.insert(QStringLiteral("LC_ALL"), locale);
        auto *process = new QProcess(this);
        m_running << process;
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(WENDRA), QStringList());
        QVERIFY(process->waitForStarted(5000));

        QTRY_VERIFY_WITH_TIMEOUT(m_windows->viewableWindow(QLatin1String(kAppName)) != 0, kStartTimeoutMs);
        m_windows->close(m_windows->viewableWindow(QLatin1String(kAppName)));
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(qint8(process->exitCode()), qint8(-1));
        const QStringList said = QString::fromUtf8(process->readAllStandardError()).split(QLatin1Char('\n'));
        QVERIFY2(said.contains(line.arg(home.dataRoot(), home.data.path())), qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(snapshot(home.data.path()), QStringList());
    }

    // A root document without a visual root object: the warning box, and exit
    // code -1 once it is closed. The store and the database were set up first.
    void loadFailureShowsTheBox()
    {
        UserHome home;
        auto *process = new QProcess(this);
        m_running << process;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setProcessEnvironment(environment(home));
        process->start(QStringLiteral(WENDRA_NOROOT), QStringList());
        QVERIFY(process->waitForStarted(5000));

        ProgramWindows boxes(m_xvfb.display(), QByteArrayLiteral("wendra_noroot"));
        QVERIFY(boxes.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(boxes.viewableWindow(QStringLiteral("Warning")) != 0, kStartTimeoutMs);
        QCOMPARE(boxes.viewableTitles(), QStringList({"Warning"}));
        QVERIFY(home.logText().contains(QStringLiteral("] Warning: App: Load configuration failed!\r\n")));
        QVERIFY(!home.logText().contains(QStringLiteral(" started, window ")));
        QVERIFY(QFile::exists(home.dataRoot() + QStringLiteral("/cfg/config.cfg")));
        QCOMPARE(tablesOf(home.dataRoot() + QStringLiteral("/data/wendra.db")).size(), 7);

        boxes.close(boxes.viewableWindow(QStringLiteral("Warning")));
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(qint8(process->exitCode()), qint8(-1));
    }
};

TOLVANE_TEST_MAIN_IMPL(QCoreApplication, TestStartup)
#include "tst_startup.moc"
