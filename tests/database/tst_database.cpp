#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "settings/settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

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

QStringList columns(const QString &table)
{
    QStringList names;
    QSqlQuery query(QStringLiteral("pragma table_info(%1)").arg(table));
    while (query.next())
        names << query.value(1).toString() + ' ' + query.value(2).toString().toLower();
    return names;
}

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
                                       "trigger alarm_trigger on alarm",
                                       "trigger device_data_trigger on device_data"}));
    }

    void secondInitChangesNothing()
    {
        QSqlQuery().exec("insert into email_user(user) values('a@example.org')");
        const QStringList before = schema();
        Database::instance()->init();
        QCOMPARE(schema(), before);
        QCOMPARE(scalar("select count(*) from email_user"), 1);
    }

    void tableNames()
    {
        QCOMPARE(Database::tableName(Database::TableScheduleTask), QStringLiteral("schedule_task"));
        QCOMPARE(Database::tableName(0), QStringLiteral("device_data"));
        QCOMPARE(Database::tableName(4), QStringLiteral("log_self_test"));
        QCOMPARE(Database::tableName(5), QString());
        QCOMPARE(Database::tableName(-1), QString());
    }

    void insertTimeIsLocal()
    {
        QSqlQuery().exec("insert into alarm(alarm) values(3)");
        QSqlQuery query("select dateTime from alarm where alarm = 3");
        QVERIFY(query.next());
        const QDateTime stored = QDateTime::fromString(query.value(0).toString(), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(stored.isValid());
        QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 5);
        // The self-test log has no default time: its writer supplies one.
        QVERIFY(!QSqlQuery().exec("insert into log_self_test(duration, count) values(10, 1)"));
    }

    void pruningTriggerBoundary()
    {
        TestSupport::clearTables();
        // Fill the table without the trigger (it would count at every row),
        // then let init() put the trigger back.
        QVERIFY(QSqlQuery().exec("drop trigger alarm_trigger"));
        QSqlDatabase::database().transaction();
        QSqlQuery fill;
        QVERIFY(fill.exec("insert into alarm(dateTime, alarm) "
                          "select date('now', '-5 year') || ' 12:00:00', 100 from (select 1 union all select 2)"));
        QVERIFY(fill.exec("insert into alarm(dateTime, alarm) "
                          "select date('now', '-5 year', '+1 day') || ' 00:00:00', 101 "
                          "from (select 1 union all select 2 union all select 3)"));
        QVERIFY(fill.exec("with recursive n(x) as (select 1 union all select x + 1 from n limit 999994) "
                          "insert into alarm(alarm) select 102 from n"));
        QSqlDatabase::database().commit();
        Database::instance()->init();
        QCOMPARE(scalar("select count(*) from alarm"), 999999);

        // 999999 rows before the insert, then exactly 1000000: nothing pruned.
        QVERIFY(QSqlQuery().exec("insert into alarm(alarm) values(1)"));
        QVERIFY(QSqlQuery().exec("insert into alarm(alarm) values(1)"));
        QCOMPARE(scalar("select count(*) from alarm"), 1000001);
        QCOMPARE(scalar("select count(*) from alarm where alarm = 100"), 2);

        // More than 1000000: the rows of the boundary day and before go.
        QVERIFY(QSqlQuery().exec("insert into alarm(alarm) values(1)"));
        QCOMPARE(scalar("select count(*) from alarm where alarm = 100"), 0);
        QCOMPARE(scalar("select count(*) from alarm where alarm = 101"), 3);
        QCOMPARE(scalar("select count(*) from alarm"), 1000000);
        TestSupport::clearTables();
    }
};

TOLVANE_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
