#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "settings/settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One "type name table: sql" line per object, ordered by type and name, without SQLite's own
// objects. Used as a before/after snapshot.
QStringList schema()
{
    QStringList rows;
    QSqlQuery query(QStringLiteral("select type, name, tbl_name, sql from sqlite_master "
                                   "where name not like 'sqlite_%' order by type, name"));
    while (query.next())
        rows << QStringLiteral("%1 %2 %3: %4").arg(query.value(0).toString(), query.value(1).toString(),
                                                   query.value(2).toString(), query.value(3).toString());
    return rows;
}

// Gives "name type" for each column, with the type lowercased. A column with no declared type
// comes out as "name " with a trailing space.
QStringList columns(const QString &table)
{
    QStringList names;
    QSqlQuery query(QStringLiteral("pragma table_info(%1)").arg(table));
    while (query.next())
        names << query.value(1).toString() + ' ' + query.value(2).toString().toLower();
    return names;
}

// Returns the first column of the first row as an int, or -1 when there is no row, as when the
// query fails.
int scalar(const QString &sql)
{
    QSqlQuery query(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
    }

    void freshFileHasTheSchema()
    {
        QVERIFY(QFile::exists(TestSupport::dataRoot() + "/data/wendra.db"));
        QCOMPARE(columns("device_data"), QStringList({"id integer", "dateTime datetime", "inputVol real",
                                                      "outputVol real", "load integer", "inputFreq real",
                                                      "battVol real", "temperature real"}));
        QCOMPARE(columns("alarm"), QStringList({"id integer", "dateTime datetime", "alarm integer"}));
        QCOMPARE(columns("schedule_task"), QStringList({"id integer", "dateTime datetime", "cycle integer",
                                                        "time time", "action integer", "enable "}));
        QCOMPARE(columns("email_user"), QStringList({"id integer", "dateTime datetime", "user text"}));
        QCOMPARE(columns("log_self_test"),
                 QStringList({"id integer", "dateTime datetime", "duration integer", "count integer"}));

        QStringList objects;
        QSqlQuery query(QStringLiteral("select type || ' ' || name || ' on ' || tbl_name from sqlite_master "
                                       "where type in ('trigger', 'index') order by 1"));
        while (query.next())
            objects << query.value(0).toString();
        QCOMPARE(objects, QStringList({"index alarm_index on alarm", "index device_data_index on device_data",
                                       "trigger alarm_count_delete on alarm", "trigger alarm_count_insert on alarm",
                                       "trigger alarm_trigger on alarm",
                                       "trigger device_data_count_delete on device_data",
                                       "trigger device_data_count_insert on device_data",
                                       "trigger device_data_trigger on device_data"}));
        // The row counts of the pruned tables, one row each.
        for (const QString &table : {QStringLiteral("device_data"), QStringLiteral("alarm")}) {
            QCOMPARE(columns(table + "_count"), QStringList({"rowCount integer"}));
            QCOMPARE(scalar("select count(*) from " + table + "_count"), 1);
            QCOMPARE(scalar("select rowCount from " + table + "_count"), 0);
        }
    }

    void secondInitChangesNothing()
    {
        // These rows let the count below show that init dropped no data.
        QSqlQuery().exec("insert into email_user(user) values('a@example.org')");
        QSqlQuery().exec("insert into alarm(alarm) values(5)");
        const QStringList before = schema();
        Database::instance()->init();
        QCOMPARE(schema(), before);
        QCOMPARE(scalar("select count(*) from email_user"), 1);
        // The row count that a start finds is kept, and still counts.
        QSqlQuery().exec("insert into alarm(alarm) values(5)");
        // After the insert, the kept count still equals the real count, so the trigger counts on
        // from the value init kept.
        QCOMPARE(scalar("select rowCount from alarm_count"), scalar("select count(*) from alarm"));
    }

    // Rows written while the count was not being kept (its triggers gone)
    // leave it wrong: the next start counts the table again.
    void rowCountNotKeptIsCountedAgain()
    {
        TestSupport::clearTables();
        // With the insert trigger gone, the three inserts below leave the kept count at 0.
        QVERIFY(QSqlQuery().exec("drop trigger alarm_count_insert"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(QSqlQuery().exec("insert into alarm(alarm) values(6)"));
        QCOMPARE(scalar("select rowCount from alarm_count"), 0);
        // init counts the table again (3). The next insert reaching 4 shows the insert trigger is
        // back.
        Database::instance()->init();
        QCOMPARE(scalar("select rowCount from alarm_count"), 3);
        QVERIFY(QSqlQuery().exec("insert into alarm(alarm) values(6)"));
        QCOMPARE(scalar("select rowCount from alarm_count"), 4);
        TestSupport::clearTables();
    }

    void tableNames()
    {
        QCOMPARE(Database::tableName(Database::TableScheduleTask), QStringLiteral("schedule_task"));
        // Indexes 0 to 4 map to table names. 5 and -1 fall outside and give an empty string.
        QCOMPARE(Database::tableName(0), QStringLiteral("device_data"));
        QCOMPARE(Database::tableName(4), QStringLiteral("log_self_test"));
        QCOMPARE(Database::tableName(5), QString());
        QCOMPARE(Database::tableName(-1), QString());
    }

    void insertTimeIsLocal()
    {
        // No dateTime is given, so the column default fills it.
        QSqlQuery().exec("insert into alarm(alarm) values(3)");
        QSqlQuery query("select dateTime from alarm where alarm = 3");
        QVERIFY(query.next());
        const QDateTime stored = QDateTime::fromString(query.value(0).toString(), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(stored.isValid());
        // Within 5 seconds of the local time, not UTC.
        QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 5);
        // The self-test log has no default time: its writer supplies one.
        QVERIFY(!QSqlQuery().exec("insert into log_self_test(duration, count) values(10, 1)"));
    }

    // A pruned table's rows are told apart by one column: alarm by its code,
    // device_data by its load.
    void pruningTriggerBoundary_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("tag");
        // For alarm the tag value is the alarm code itself. For device_data it is the load, with
        // the other values fixed.
        QTest::newRow("alarm") << "alarm" << "alarm" << "%1" << "alarm";
        QTest::newRow("device_data") << "device_data" << "inputVol, outputVol, load, inputFreq, battVol, temperature"
                                     << "230.0, 229.5, %1, 50.0, 13.5, 24.0" << "load";
    }
    void pruningTriggerBoundary()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(QString, tag);
        // The recursive CTE yields x = 1..rows, so one statement inserts rows copies with the
        // given dateTime expression and tag value. For example, rows = 3 inserts three rows.
        auto insert = [&](const QString &dateTime, int value, int rows = 1) {
            return QSqlQuery().exec(QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                                   "limit %1) insert into %2(dateTime, %3) select %4, %5 from n")
                                        .arg(rows).arg(table, columns, dateTime, values.arg(value)));
        };
        auto rows = [&](int value) { return scalar(QStringLiteral("select count(*) from %1 where %2 = %3")
                                                       .arg(table).arg(tag).arg(value)); };
        auto kept = [&] { return scalar("select rowCount from " + table + "_count"); };
        auto total = [&] { return scalar("select count(*) from " + table); };

        // The file as earlier builds left it: no row count, and a trigger that
        // counted the table at every insert. Filled without a trigger (it
        // would count at every row), then the earlier one is put in place.
        TestSupport::clearTables();
        // The table is empty now. The triggers and the count table are dropped so the file looks
        // as earlier builds left it.
        for (const char *drop : {"drop trigger if exists %1_trigger", "drop trigger if exists %1_count_insert",
                                 "drop trigger if exists %1_count_delete", "drop table if exists %1_count"})
            QVERIFY(QSqlQuery().exec(QString::fromLatin1(drop).arg(table)));
        // The near-million inserts go into one transaction.
        QSqlDatabase::database().transaction();
        // The day five years ago is the last one pruned, whatever the time.
        QVERIFY(insert("date('now', '-5 year', '-1 day') || ' 23:59:59'", 100));
        QVERIFY(insert("date('now', '-5 year') || ' 00:00:00'", 100));
        QVERIFY(insert("date('now', '-5 year') || ' 12:00:00'", 100));
        QVERIFY(insert("date('now', '-5 year') || ' 23:59:59'", 100));
        // Three rows on the day after the boundary. These must survive pruning.
        QVERIFY(insert("date('now', '-5 year', '+1 day') || ' 00:00:00'", 101, 3));
        // 4 + 3 + 999992 = 999999 rows in all.
        QVERIFY(insert("datetime('now', 'localtime')", 102, 999992));
        QSqlDatabase::database().commit();
        // The earlier trigger counts the whole table before each insert and prunes only above
        // 1,000,000.
        QVERIFY(QSqlQuery().exec(
            QStringLiteral("create trigger if not exists %1_trigger before insert on %1 for each row when "
                           "(select count(*) from %1) > 1000000 begin delete from %1 where "
                           "date('now', '-5 year') >= date(dateTime); end;").arg(table)));
        // init builds the row count from the 999999 rows found and sets up the triggers of this
        // build, as the two checks below show.
        Database::instance()->init();
        QCOMPARE(total(), 999999);
        QCOMPARE(kept(), 999999);

        // 999999 rows before the insert, then exactly 1000000: nothing pruned.
        QVERIFY(insert("datetime('now', 'localtime')", 1));
        // This insert sees exactly 1,000,000 rows, which is not more than the limit, so the four
        // boundary rows stay.
        QVERIFY(insert("datetime('now', 'localtime')", 1));
        QCOMPARE(total(), 1000001);
        QCOMPARE(rows(100), 4);

        // More than 1000000: the rows of the boundary day and before go.
        QVERIFY(insert("datetime('now', 'localtime')", 1));
        QCOMPARE(rows(100), 0);
        QCOMPARE(rows(101), 3);
        // 1,000,001 − 4 pruned + 1 inserted = 999,998. The kept count agrees, so pruned rows are
        // counted off.
        QCOMPARE(total(), 999998);
        QCOMPARE(kept(), 999998);

        // Rows removed by others are counted off too.
        QVERIFY(QSqlQuery().exec(QStringLiteral("delete from %1 where %2 = 101").arg(table, tag)));
        // 999,998 − 3 = 999,995.
        QCOMPARE(kept(), 999995);
        TestSupport::clearTables();
        QCOMPARE(kept(), 0);
    }
};

TOLVANE_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
