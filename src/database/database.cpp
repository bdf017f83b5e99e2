#include "database/database.h"

#include "settings/settings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

QStringList &tableNames()
{
    static QStringList names;
    return names;
}

const char *const kDeviceDataTable =
    "create table if not exists %1(id integer primary key autoincrement, "
    "dateTime datetime not null default(datetime('now', 'localtime')), inputVol real not null, "
    "outputVol real not null, load integer not null, inputFreq real not null, battVol real not null, "
    "temperature real not null);";
const char *const kAlarmTable =
    "create table if not exists %1(id integer primary key autoincrement, "
    "dateTime datetime not null default(datetime('now', 'localtime')), alarm integer not null);";
const char *const kScheduleTaskTable =
    "create table if not exists %1(id integer primary key autoincrement, "
    "dateTime datetime not null default(datetime('now', 'localtime')), cycle integer not null, "
    "time time not null, action integer not null, enable not null);";
const char *const kLogSelfTestTable =
    "create table if not exists %1(id integer primary key autoincrement, dateTime datetime not null, "
    "duration integer not null, count integer not null);";
const char *const kEMailUserTable =
    "create table if not exists %1(id integer primary key autoincrement, "
    "dateTime datetime not null default(datetime('now', 'localtime')), user text not null);";
const char *const kPruneTrigger =
    "create trigger if not exists %1_trigger before insert on %1 for each row when "
    "(select count(*) from %1) > 1000000 begin delete from %1 where date('now', '-5 year') >= date(dateTime); end;";
const char *const kDateIndex = "create index if not exists %1_index on %1 (dateTime);";

void run(const char *statement, int table)
{
    QSqlQuery query;
    if (!query.exec(QString::fromLatin1(statement).arg(Database::tableName(table))))
        qWarning("Database: %s", qPrintable(query.lastError().text()));
}

} // namespace

Database::Database()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    if (db.isValid()) {
        db.setDatabaseName(Settings::instance()->dataPath() + QStringLiteral("/data/wendra.db"));
        if (!db.open())
            qWarning("Database: cannot open %s: %s", qPrintable(db.databaseName()),
                     qPrintable(db.lastError().text()));
    } else {
        qWarning("Database: the SQLite driver is missing; nothing will be stored");
    }
    tableNames() = QStringList{QStringLiteral("device_data"), QStringLiteral("alarm"), QStringLiteral("schedule_task"),
                    QStringLiteral("email_user"), QStringLiteral("log_self_test")};
}

Database *Database::instance()
{
    static Database *database = new Database;
    return database;
}

QString Database::tableName(int id)
{
    const QStringList &names = tableNames();
    return (id >= 0 && id < names.size()) ? names.at(id) : QString();
}

void Database::init()
{
    for (int table : {TableDeviceData, TableAlarm}) {
        run(table == TableDeviceData ? kDeviceDataTable : kAlarmTable, table);
        run(kPruneTrigger, table);
        run(kDateIndex, table);
    }
    run(kScheduleTaskTable, TableScheduleTask);
    run(kLogSelfTestTable, TableLogSelfTest);
    run(kEMailUserTable, TableEMailUser);
}
