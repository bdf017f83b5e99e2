/*
 * Checks the service build of the schedule-task code, both through Qt's meta-objects and through
 * one timed run. The first test reads the list model's and the task data's meta-objects: the
 * editing methods and the data's own properties must be gone, while the change signals and enums
 * stay. The second stores a one-shot task and drives the process-wide scheduler with a fake clock
 * and a recording runner. It checks that the action fires only at the task's time and then leaves
 * the task disabled in the store and in the model.
 */
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "scheduletestsupport.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/scheduletaskdata.h"
#include "servicescheduletask/servicescheduletask.h"
#include "settings/settings.h"

using namespace ScheduleTest;

// The service program's build: one process-wide scheduler, a list without the
// editing methods, and task data without properties.
class TestServiceScheduleTaskService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
    }

    void serviceBuildLeavesOutTheEditingMembers()
    {
        const QMetaObject *list = ServiceScheduleTask::instance()->model()->metaObject();
        for (const char *method : {"addTask(QVariant)", "delTask(int)", "updateTask(int,QVariant)"})
            QVERIFY2(list->indexOfMethod(method) < 0, method);
        QVERIFY(list->indexOfSignal("taskChanged()") >= 0);

        const QMetaObject &data = ScheduleTaskData::staticMetaObject;
        // The counts are equal only when the class declares no properties of its own beyond those
        // it inherits.
        QCOMPARE(data.propertyCount(), data.propertyOffset());
        for (const char *signal : {"cycleChanged()", "timeChanged()", "actionChanged()", "enableChanged()"})
            QVERIFY2(data.indexOfSignal(signal) >= 0, signal);
        QVERIFY(data.indexOfEnumerator("ScheduleTaskCycle") >= 0);
        QVERIFY(data.indexOfEnumerator("ScheduleTaskAction") >= 0);
    }

    void storedTaskRunsThroughTheSingleton()
    {
        ServiceScheduleTask *scheduler = ServiceScheduleTask::instance();
        QCOMPARE(ServiceScheduleTask::instance(), scheduler);
        RecordingRunner runner;
        // One second before the task's 12:00:00, so the first tick must run nothing.
        QDateTime now = at("2026-12-13 11:59:59.000");
        scheduler->setClock([&now] { return now; });
        scheduler->setActionRunner(&runner);

        const int id = storeTask("2026-12-13 10:00:00", ScheduleTaskData::OneShoot, "12:00:00",
                                 ScheduleTaskData::SelfTestToEOD, true);
        scheduler->start();
        scheduler->tick();
        QCOMPARE(runner.calls, QStringList());
        now = at("2026-12-13 12:00:00.000");
        scheduler->tick();
        QCOMPARE(runner.calls, QStringList{"setSelfTest(3,0)"});
        QCOMPARE(storedValue(id, "enable").toBool(), false);
        QCOMPARE(scheduler->model()->data(scheduler->model()->index(0, 0), 261).toBool(), false);

        // The singleton outlives this test, while `runner` and the captured `now` are locals, so
        // both are cleared before they go out of scope.
        scheduler->setActionRunner(nullptr);
        scheduler->setClock(nullptr);
    }
};

TOLVANE_TEST_MAIN(TestServiceScheduleTaskService)
#include "tst_servicescheduletask_service.moc"
