#include "database/database.h"

#include "log/logcategories.h"
#include "settings/settings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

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
// Pruning: before an insert into a table that holds more than 1000000 rows,
// every row dated on or before the day five years ago goes. The row count is
// kept by the database itself in a one-row table beside the pruned one, so the
// condition costs one lookup, not a count of the table; and the stored
// "yyyy-MM-dd hh:mm:ss" text is compared with the day after the cut-off day,
// which selects the same rows as comparing dates and can use the dateTime
// index. The triggers are replaced at every start, so a file written by an
// earlier build (whose trigger counted the table) gets them too.
const char *const kRowCountTable = "create table if not exists %1_count(rowCount integer not null);";
// The count can be trusted when it is one row and both triggers that keep it
// were there.
const char *const kRowCountKept =
    "select (select count(*) from %1_count) = 1 and (select count(*) from sqlite_master where type = 'trigger' "
    "and tbl_name = '%1' and name in ('%1_count_insert', '%1_count_delete')) = 2;";
const char *const kRowCountClear = "delete from %1_count;";
const char *const kRowCountFill = "insert into %1_count(rowCount) select count(*) from %1;";
const char *const kTriggerStatements[] = {
    "drop trigger if exists %1_trigger;",
    "drop trigger if exists %1_count_insert;",
    "drop trigger if exists %1_count_delete;",
    "create trigger %1_count_insert after insert on %1 for each row begin "
    "update %1_count set rowCount = rowCount + 1; end;",
    "create trigger %1_count_delete after delete on %1 for each row begin "
    "update %1_count set rowCount = rowCount - 1; end;",
    "create trigger %1_trigger before insert on %1 for each row when "
    "(select rowCount from %1_count) > 1000000 begin "
    "delete from %1 where dateTime < date('now', '-5 year', '+1 day'); end;",
};
const char *const kDateIndex = "create index if not exists %1_index on %1 (dateTime);";

QString statement(const char *text, int table)
{
    return QString::fromLatin1(text).arg(Database::tableName(table));
}

bool exec(const QString &sql)
{
    QSqlQuery query;
    if (query.exec(sql))
        return true;
    qCWarning(lcDatabase, "%s", qPrintable(query.lastError().text()));
    return false;
}

bool run(const char *text, int table)
{
    return exec(statement(text, table));
}

// The row count table of a pruned table (filled from the table when it is new
// or was not being kept) and the three triggers, set up in one transaction:
// either all of it is in place afterwards, or what was there before stays.
void installPruning(int table)
{
    if (!exec(QStringLiteral("begin immediate;")))
        return;
    bool ok = run(kRowCountTable, table);
    bool kept = false;
    if (ok) {
        QSqlQuery check;
        ok = check.exec(statement(kRowCountKept, table)) && check.next();
        kept = check.value(0).toBool();
    }
    if (ok && !kept)
        ok = run(kRowCountClear, table) && run(kRowCountFill, table);
    for (const char *text : kTriggerStatements) {
        if (ok)
            ok = run(text, table);
    }
    if (ok && exec(QStringLiteral("commit;")))
        return;
    exec(QStringLiteral("rollback;"));
    qCWarning(lcDatabase, "the pruning of %s was left as it was", qPrintable(Database::tableName(table)));
}

} // namespace

Database::Database()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    if (db.isValid()) {
        db.setDatabaseName(Settings::instance()->dataPath() + QStringLiteral("/data/wendra.db"));
        if (!db.open())
            qCWarning(lcDatabase, "cannot open %s: %s", qPrintable(db.databaseName()),
                     qPrintable(db.lastError().text()));
    } else {
        qCWarning(lcDatabase, "the SQLite driver is missing; nothing will be stored");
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
        installPruning(table);
        run(kDateIndex, table);
    }
    run(kScheduleTaskTable, TableScheduleTask);
    run(kLogSelfTestTable, TableLogSelfTest);
    run(kEMailUserTable, TableEMailUser);
}

DatabaseConnection::DatabaseConnection(const QString &fileName)
{
    static std::atomic<int> serial{0};
    m_name = QStringLiteral("tolvane-worker-%1").arg(++serial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (!db.isValid()) {
        qCWarning(lcDatabase, "the SQLite driver is missing");
        return;
    }
    db.setDatabaseName(fileName);
    if (fileName.isEmpty() || !db.open())
        qCWarning(lcDatabase, "cannot open %s: %s", qPrintable(fileName), qPrintable(db.lastError().text()));
}

DatabaseConnection::~DatabaseConnection()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DatabaseConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}
