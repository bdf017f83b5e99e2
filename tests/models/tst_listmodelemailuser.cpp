/*
 * Tests ListModelEMailUser against the email_user table. Each case starts from emptied tables,
 * puts rows in with SQL or through the model, then compares what the model returns by role with
 * what storedRows reads back. The roles are Qt::UserRole (256) plus the column index, so id,
 * dateTime and user are 256, 257 and 258; shownUsers relies on that. The cases cover role names,
 * data and setData, addUser, updateUser, delUser and get, rows outside the list, and removeAll on
 * tables of up to 600 rows.
 */
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "database/tablerolenames.h"
#include "models/listmodelemailuser.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The stored rows as "id dateTime user", in id order.
QStringList storedRows()
{
    QStringList rows;
    // Runs on the default connection. Ordering by id keeps the list stable between calls, so a
    // case can compare two reads or pick a row by its position.
    QSqlQuery query(QStringLiteral("select id, dateTime, user from email_user order by id"));
    while (query.next())
        rows << QStringLiteral("%1 %2 %3").arg(query.value(0).toString(), query.value(1).toString(),
                                               query.value(2).toString());
    return rows;
}

// Reads role 258, the user column, for every row in the model's own order, so the result is what
// the list holds rather than what the table holds.
QStringList shownUsers(ListModelEMailUser &model)
{
    QStringList users;
    for (int row = 0; row < model.rowCount(); ++row)
        users << model.data(model.index(row, 0), Qt::UserRole + 2).toString();
    return users;
}

// The id is left to the table. On failure, QVERIFY marks the case failed and returns from this
// helper only.
void insertRow(const QString &dateTime, const QString &user)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("insert into email_user (dateTime, user) values (?, ?)"));
    query.addBindValue(dateTime);
    query.addBindValue(user);
    QVERIFY(query.exec());
}

} // namespace

class TestListModelEMailUser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
    }

    // Runs before each case, so every case sees an empty email_user table.
    void init()
    {
        TestSupport::clearTables();
    }

    void rolesNameTheColumns()
    {
        ListModelEMailUser model;
        const QHash<int, QByteArray> roles = model.roleNames();
        // Each column of email_user gets 256 plus its index, named by the column.
        QCOMPARE(roles, (QHash<int, QByteArray>{{256, "id"}, {257, "dateTime"}, {258, "user"}}));

        // The scheme follows the table record, whatever its width.
        QSqlQuery query;
        // "if not exists" keeps the create from failing when the table is already in the data
        // root.
        QVERIFY(query.exec("create table if not exists five_columns(a integer, b text, c text, d real, e blob)"));
        const QHash<int, QByteArray> five = tableRoleNames(QSqlDatabase::database().record("five_columns"));
        QCOMPARE(five.keys().size(), 5);
        for (int role = 256; role <= 260; ++role)
            QVERIFY(five.contains(role));
        // The fifth column, e, sits at index 4 and so gets role 256 + 4 = 260.
        QCOMPARE(five.value(260), QByteArray("e"));
    }

    void dataAndSetDataByRole()
    {
        insertRow("2024-01-02 03:04:05", "first@example.org");
        insertRow("2024-01-02 03:04:06", "second@example.org");
        ListModelEMailUser model;
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex second = model.index(1, 0);
        QCOMPARE(model.data(second, 258).toString(), QStringLiteral("second@example.org"));
        QCOMPARE(model.data(second, 257).toString(), QStringLiteral("2024-01-02 03:04:06"));
        // The display role on column 0 gives the same value as role 256, the id.
        QCOMPARE(model.data(second, 256), model.data(model.index(1, 0), Qt::DisplayRole));
        QVERIFY(!model.data(QModelIndex(), 258).isValid());
        // With the display role, the column chooses the field: column 2 of row 0 is the first
        // row's user.
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("first@example.org"));

        QVERIFY(model.setData(second, "changed@example.org", 258));
        // setData writes to the table at once and changes only the user. The id at the start of
        // the stored line comes from the table, so only the end is compared.
        QVERIFY(storedRows().at(1).endsWith(" 2024-01-02 03:04:06 changed@example.org"));
        QVERIFY(!model.setData(QModelIndex(), "x", 258));
    }

    void addUpdateDeleteAreStoredAtOnce()
    {
        ListModelEMailUser model;
        // before and after bracket the time addUser stamps. In this fixed-width form, text order
        // equals time order, e.g. "2024-01-02 03:04:05" < "2024-01-02 03:04:06".
        const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        model.addUser("one@example.org");
        model.addUser("two@example.org");
        model.addUser("one@example.org");  // a second row with the same address
        const QString after = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        QCOMPARE(shownUsers(model), QStringList({"one@example.org", "two@example.org", "one@example.org"}));
        const QStringList rows = storedRows();
        QCOMPARE(rows.size(), 3);
        const QString added = rows.first().section(' ', 1, 2);
        QVERIFY2(added >= before && added <= after, qPrintable(added));
        // The third row's id is larger than the second's, so ids grow in the order of the addUser
        // calls.
        QVERIFY(model.data(model.index(2, 0), 256).toInt() > model.data(model.index(1, 0), 256).toInt());

        // updateUser keeps id and dateTime.
        QSqlQuery query;
        QVERIFY(query.exec("update email_user set dateTime = '2020-05-06 07:08:09' where user = 'two@example.org'"));
        // The update went round the model, so select reloads it to show the new dateTime.
        model.select();
        const QString id = model.data(model.index(1, 0), 256).toString();
        model.updateUser(1, "zwei@example.org");
        QCOMPARE(storedRows().at(1), id + " 2020-05-06 07:08:09 zwei@example.org");
        QCOMPARE(model.get(1).toString(), QStringLiteral("zwei@example.org"));

        model.delUser(0);
        QCOMPARE(shownUsers(model), QStringList({"zwei@example.org", "one@example.org"}));
        QCOMPARE(storedRows().size(), 2);
    }

    void rowsOutsideTheListChangeNothing()
    {
        insertRow("2024-01-02 03:04:05", "only@example.org");
        ListModelEMailUser model;
        const QStringList rows = storedRows();
        // The rows are -1, one past the last row, and one far beyond. None of them may touch the
        // table, and get returns a null variant for each.
        for (int row : {-1, 1, 100}) {
            model.updateUser(row, "x@example.org");
            model.delUser(row);
            QVERIFY(model.get(row).isNull());
        }
        QCOMPARE(storedRows(), rows);
        QCOMPARE(model.get(0).toString(), QStringLiteral("only@example.org"));
    }

    void removeAllEmptiesTheTable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("several") << 3;
        // 600 rows are meant to exceed what the model loads in one fetch, so removeAll must also
        // clear rows not loaded yet.
        QTest::newRow("more than one fetch") << 600;
    }

    void removeAllEmptiesTheTable()
    {
        QFETCH(int, rows);
        // One transaction turns up to 600 inserts into a single commit.
        QSqlDatabase::database().transaction();
        for (int i = 0; i < rows; ++i)
            insertRow("2024-01-02 03:04:05", QStringLiteral("user%1@example.org").arg(i));
        QSqlDatabase::database().commit();
        ListModelEMailUser model;
        model.removeAll();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(storedRows().isEmpty());
    }
};

TOLVANE_TEST_MAIN(TestListModelEMailUser)
#include "tst_listmodelemailuser.moc"
