/*
 * Tests ListModelScheduleTask against the schedule_task table: each test starts from cleared
 * tables, seeds rows with storeTask or edits them through the model, then checks both the model's
 * roles and the stored columns. The model's clock is pointed at the now field, so the computed
 * next run time moves when a test changes now between calls. Custom roles start at 256; below that
 * the base model answers with stored values.
 */
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "scheduletestsupport.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/scheduletaskdata.h"
#include "settings/settings.h"

#include <QSignalSpy>

using namespace ScheduleTest;

namespace {

// Role numbers follow roleNames: Qt::UserRole (256) is id, up to 261 for enable.
constexpr int RoleId = 256;
constexpr int RoleDateTime = 257;
constexpr int RoleCycle = 258;
constexpr int RoleTime = 259;
constexpr int RoleAction = 260;
constexpr int RoleEnable = 261;

QVariantMap taskMap(int cycle, const QString &time, int action, bool enable)
{
    return {{"cycle", cycle}, {"time", time}, {"action", action}, {"enable", enable}};
}

// Counts table rows directly, bypassing the model; the condition is spliced into the SQL, and -1
// means the query gave no result.
int rowCount(const char *where = "1")
{
    QSqlQuery query(QStringLiteral("select count(*) from schedule_task where %1").arg(QLatin1String(where)));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestListModelScheduleTask : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
    }

    void init()
    {
        TestSupport::clearTables();
        // The .400 gives addTask a fraction of a second to drop when it stores dateTime.
        now = at("2026-12-13 10:00:00.400"); // a Sunday
    }

    void rolesAreTheFieldNames()
    {
        ListModelScheduleTask model;
        model.setClock([this] { return now; });
        const QHash<int, QByteArray> expected{{256, "id"},    {257, "dateTime"}, {258, "cycle"},
                                              {259, "time"},  {260, "action"},   {261, "enable"}};
        QCOMPARE(model.roleNames(), expected);
    }

    void dataByRole()
    {
        // Added on Wednesday 2026-12-09; seen from Sunday 2026-12-13, the next weekly 09:00 run is
        // Wednesday 2026-12-16.
        const int weekly = storeTask("2026-12-09 08:00:00", ScheduleTaskData::EveryWeek, "09:00:00",
                                     ScheduleTaskData::PowerOff, true);
        // Neither cycle 4 nor the time "9 o'clock" yields a next run, so these rows still load but
        // give an empty string for RoleTime.
        const int broken = storeTask("2026-12-09 08:00:00", 4, "09:00:00", ScheduleTaskData::PowerOn, false);
        const int badTime = storeTask("2026-12-09 08:00:00", 1, "9 o'clock", ScheduleTaskData::PowerOn, true);
        ListModelScheduleTask model;
        model.setClock([this] { return now; });
        // Rows come in insertion order, so row 0 is the weekly task.
        QCOMPARE(model.rowCount(), 3);

        const QModelIndex first = model.index(0, 0);
        QCOMPARE(model.data(first, RoleId).toInt(), weekly);
        QCOMPARE(model.data(first, RoleDateTime).toString(), QStringLiteral("2026-12-09 08:00:00"));
        // RoleCycle and RoleAction return the stored integers: EveryWeek is 2 and PowerOff is 3.
        QCOMPARE(model.data(first, RoleCycle).toInt(), 2);
        QCOMPARE(model.data(first, RoleTime).toString(), QStringLiteral("2026-12-16 09:00:00"));
        QCOMPARE(model.data(first, RoleAction).toInt(), 3);
        QCOMPARE(model.data(first, RoleEnable).toBool(), true);
        // Any column of the row answers the same role.
        QCOMPARE(model.data(model.index(0, 4), RoleTime).toString(), QStringLiteral("2026-12-16 09:00:00"));
        // Below 256 the base model answers, with the stored time.
        QCOMPARE(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("09:00:00"));

        QCOMPARE(model.data(model.index(1, 0), RoleId).toInt(), broken);
        QCOMPARE(model.data(model.index(1, 0), RoleTime), QVariant(QString()));
        QCOMPARE(model.data(model.index(2, 0), RoleId).toInt(), badTime);
        QCOMPARE(model.data(model.index(2, 0), RoleTime), QVariant(QString()));

        // An invalid index or a row past the end gives an invalid QVariant, not an empty string.
        QCOMPARE(model.data(QModelIndex(), RoleId), QVariant());
        QCOMPARE(model.data(model.index(7, 0), RoleId), QVariant());

        // The next run follows the clock.
        now = at("2026-12-16 09:00:00.000");
        // A run time equal to the clock counts as passed: at exactly 2026-12-16 09:00:00.000 the
        // next run moves a week on, to 12-23.
        QCOMPARE(model.data(first, RoleTime).toString(), QStringLiteral("2026-12-23 09:00:00"));
    }

    void addTask()
    {
        ListModelScheduleTask model;
        model.setClock([this] { return now; });
        QSignalSpy changed(&model, &ListModelScheduleTask::taskChanged);

        model.addTask(taskMap(ScheduleTaskData::EveryWeek, "09:30:00", ScheduleTaskData::SelfTestToEOD, true));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        const int id = model.data(model.index(0, 0), RoleId).toInt();
        // dateTime is the clock at the moment of adding, cut to whole seconds: 10:00:00.400
        // becomes 10:00:00.
        QCOMPARE(storedValue(id, "dateTime").toString(), QStringLiteral("2026-12-13 10:00:00"));
        QCOMPARE(storedValue(id, "cycle").toInt(), 2);
        QCOMPARE(storedValue(id, "time").toString(), QStringLiteral("09:30:00"));
        QCOMPARE(storedValue(id, "action").toInt(), 1);
        QCOMPARE(storedValue(id, "enable").toBool(), true);
        // Added on Sunday at 10:00, that day's 09:30 has passed, so the first weekly run is the
        // next Sunday.
        QCOMPARE(model.data(model.index(0, 0), RoleTime).toString(), QStringLiteral("2026-12-20 09:30:00"));

        // A second task gets the next id and the end of the list.
        model.addTask(taskMap(ScheduleTaskData::OneShoot, "11:00:00", ScheduleTaskData::PowerOn, false));
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.data(model.index(1, 0), RoleId).toInt() > id);
        QCOMPARE(model.data(model.index(1, 0), RoleEnable).toBool(), false);
    }

    void addTaskWithAMissingKeyStoresNothing()
    {
        ListModelScheduleTask model;
        QSignalSpy changed(&model, &ListModelScheduleTask::taskChanged);
        QVariantMap task = taskMap(1, "09:30:00", 0, true);
        task.remove("enable");
        // The warning must appear or the test fails; taskChanged is still emitted once though
        // nothing is written.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot add a task"));
        model.addTask(task);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(rowCount(), 0);
    }

    void updateTaskKeepsDateAndSwitch()
    {
        const int id = storeTask("2026-12-13 10:00:00", ScheduleTaskData::EveryWeek, "09:00:00",
                                 ScheduleTaskData::SelfTest10S, false);
        ListModelScheduleTask model;
        model.setClock([this] { return now; });
        QSignalSpy changed(&model, &ListModelScheduleTask::taskChanged);
        // Thursday; the weekly run keeps the weekday of dateTime, Sunday 2026-12-13, so 18:45
        // falls on Sunday 2026-12-20.
        now = at("2026-12-17 12:00:00.000"); // a Thursday

        // The map asks for enable true, yet the stored switch stays false: updateTask writes time,
        // cycle and action but keeps dateTime and enable.
        model.updateTask(0, taskMap(ScheduleTaskData::EveryWeek, "18:45:00", ScheduleTaskData::PowerOff, true));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedValue(id, "dateTime").toString(), QStringLiteral("2026-12-13 10:00:00"));
        QCOMPARE(storedValue(id, "time").toString(), QStringLiteral("18:45:00"));
        QCOMPARE(storedValue(id, "action").toInt(), 3);
        QCOMPARE(storedValue(id, "enable").toBool(), false);
        // Still the weekday of the Sunday it was added on.
        QCOMPARE(model.data(model.index(0, 0), RoleTime).toString(), QStringLiteral("2026-12-20 18:45:00"));
    }

    // The switch writes a field through setData without selecting again; an
    // edit of that row right after it is still written, and keeps the switch.
    void updateTaskAfterSwitch()
    {
        const int id = storeTask("2026-12-13 10:00:00", ScheduleTaskData::EveryDay, "09:00:00",
                                 ScheduleTaskData::SelfTest10S, true);
        ListModelScheduleTask model;
        model.setClock([this] { return now; });
        // setData writes the row at once; the updateTask after it must still find and write that
        // row and see enable as false.
        QVERIFY(model.setData(model.index(0, 0), false, RoleEnable));

        model.updateTask(0, taskMap(ScheduleTaskData::OneShoot, "18:45:00", ScheduleTaskData::PowerOn, true));
        QCOMPARE(storedValue(id, "time").toString(), QStringLiteral("18:45:00"));
        QCOMPARE(storedValue(id, "cycle").toInt(), int(ScheduleTaskData::OneShoot));
        QCOMPARE(storedValue(id, "action").toInt(), int(ScheduleTaskData::PowerOn));
        QCOMPARE(storedValue(id, "enable").toBool(), false);
        QCOMPARE(storedValue(id, "dateTime").toString(), QStringLiteral("2026-12-13 10:00:00"));
    }

    void delTask()
    {
        const int first = storeTask("2026-12-13 10:00:00", 1, "09:00:00", 0, true);
        const int second = storeTask("2026-12-13 10:00:00", 1, "10:00:00", 3, true);
        ListModelScheduleTask model;
        QSignalSpy changed(&model, &ListModelScheduleTask::taskChanged);
        // Deleting row 0 shifts the second task up to row 0 and removes the first row from the
        // table.
        model.delTask(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0), RoleId).toInt(), second);
        // An invalid value from storedValue means no row has the first id any more.
        QCOMPARE(storedValue(first, "id"), QVariant());
        QCOMPARE(rowCount(), 1);
    }

    void setDataByRoleWritesAtOnce()
    {
        const int id = storeTask("2026-12-13 10:00:00", 1, "09:00:00", 0, true);
        ListModelScheduleTask model;
        QSignalSpy changed(&model, &ListModelScheduleTask::taskChanged);
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);

        // Custom roles write to the table at once and emit both taskChanged and dataChanged.
        QVERIFY(model.setData(model.index(0, 0), false, RoleEnable));
        QCOMPARE(changed.count(), 1);
        QVERIFY(dataChanged.count() > 0);
        QCOMPARE(storedValue(id, "enable").toBool(), false);
        QCOMPARE(model.data(model.index(0, 0), RoleEnable).toBool(), false);

        QVERIFY(model.setData(model.index(0, 0), 2, RoleAction));
        QCOMPARE(storedValue(id, "action").toInt(), 2);
        QCOMPARE(changed.count(), 2);

        // Below 256 the base model writes, without taskChanged.
        QVERIFY(model.setData(model.index(0, 3), QStringLiteral("07:15:00"), Qt::EditRole));
        // Column 3 holds the stored time; the base model's Qt::EditRole write also reaches the
        // table at once, but taskChanged stays at 2.
        QCOMPARE(storedValue(id, "time").toString(), QStringLiteral("07:15:00"));
        QCOMPARE(changed.count(), 2);

        // An invalid index is refused, with no write and no signal.
        QVERIFY(!model.setData(QModelIndex(), true, RoleEnable));
        QCOMPARE(changed.count(), 2);
    }

    void editingMethodsAreInvokable()
    {
        ListModelScheduleTask model;
        const QMetaObject *meta = model.metaObject();
        // Normalized signatures: the editing methods take a QVariant, so a QVariantMap such as
        // taskMap's arrives wrapped in one, and each must be in the meta-object to be called by
        // name.
        for (const char *method : {"addTask(QVariant)", "delTask(int)", "updateTask(int,QVariant)"})
            QVERIFY2(meta->indexOfMethod(method) >= 0, method);
        QVERIFY(meta->indexOfSignal("taskChanged()") >= 0);
    }

private:
    // Read by each clock lambda on every call, so a later change to now changes the next run time
    // the model reports.
    QDateTime now;
};

// The test class is declared in this file with Q_OBJECT, so its moc output is included after it.
TOLVANE_TEST_MAIN(TestListModelScheduleTask)
#include "tst_listmodelscheduletask.moc"
