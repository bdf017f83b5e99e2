/*
 * Helpers shared by the test programs. prepare() points the XDG folders into a temporary folder.
 * The other functions work below the resulting data root, on the default database connection, or
 * on the event loop.
 */
#include "common/testsupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

namespace TestSupport {

void prepare(QTemporaryDir &home)
{
    // qFatal ends the process, so no test ever runs against the user's real folders.
    if (!home.isValid())
        qFatal("cannot create a temporary folder for the test's data root");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // All three point to the same temporary folder, so data, settings and runtime files all stay
    // inside it.
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
}

QString dataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void createDataFolders()
{
    const QString root = dataRoot();
    for (const char *folder : {"/log", "/cfg", "/data", "/data/self_test", "/log/output"})
        QDir().mkpath(root + QLatin1String(folder));
}

void clearTables()
{
    for (const char *table : {"device_data", "alarm", "schedule_task", "email_user", "log_self_test"}) {
        QSqlQuery query;
        // Runs on the default connection, and each statement's result is ignored.
        query.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }
}

QList<int> alarmRows()
{
    QList<int> codes;
    QSqlQuery query(QStringLiteral("select alarm from alarm order by id"));
    while (query.next())
        codes << query.value(0).toInt();
    return codes;
}

QString fixture(const QString &name)
{
    return QStringLiteral(TOLVANE_TEST_FIXTURES "/") + name;
}

bool libraryMapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&]() {
        if (done())
            loop.quit();
    });
    // The condition is polled every 5 ms inside a real event loop, and the single-shot timer
    // bounds the wait.
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // When the condition already holds, the loop is never entered. The final done() decides the
    // result whether the loop ended by success or by timeout.
    if (!done())
        loop.exec();
    return done();
}

} // namespace TestSupport
