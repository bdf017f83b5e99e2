#include "servicescheduletask/servicescheduletask.h"

#include "log/logcategories.h"
#include "platform/beattimer.h"
#include "platform/filewatch.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/scheduleactionrunner.h"
#include "servicescheduletask/scheduletaskdata.h"

#include <QFile>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QVector>

#include <memory>

#include <sys/inotify.h>

namespace {

constexpr int kTickMs = 1000;

// What a commit, or another file put in the database's place, does to it.
constexpr unsigned int kDatabaseEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// Self-test types of the link manager.
constexpr int kSelfTestTenSeconds = 2;
constexpr int kSelfTestToBatteryLow = 3;

struct ActionCall
{
    int action;
    void (*run)(ScheduleActionRunner &runner);
};

const ActionCall kActionCalls[] = {
    {ScheduleTaskData::SelfTest10S, [](ScheduleActionRunner &r) { r.setSelfTest(kSelfTestTenSeconds, 0); }},
    {ScheduleTaskData::SelfTestToEOD, [](ScheduleActionRunner &r) { r.setSelfTest(kSelfTestToBatteryLow, 0); }},
    {ScheduleTaskData::PowerOn, [](ScheduleActionRunner &r) { r.setShutdown(false, 0); }},
    {ScheduleTaskData::PowerOff, [](ScheduleActionRunner &r) { r.startShutdown(0); }},
};

} // namespace

// One enabled task with a next run. The task is named by its id: rows move
// when tasks are added or deleted, and a row-keyed entry would run whatever
// task has moved onto its row.
struct ScheduleDueItem
{
    qint64 dueTime; // seconds since 1970-01-01 00:00:00 UTC
    int taskId;
};

class ServiceScheduleTaskPrivate
{
public:
    explicit ServiceScheduleTaskPrivate(ServiceScheduleTask *owner)
        : q(owner)
    {
    }

    void onModelChanged();
    // Ticks again from the next beat after a rest, counting the next runs of
    // a rebuild from the last beat, as a tick that never rested would.
    void wake();
    bool tableChangedElsewhere();
    void rebuild(const QDateTime &asOf);
    void run(int taskId);
    int rowOfTask(int taskId) const;
    void selectAll();

    ServiceScheduleTask *q;
    // The one-second tick. It rests while no task waits and nothing needs to
    // be read again; an edit here or a commit elsewhere wakes it.
    BeatTimer *timer = nullptr;
    QSocketNotifier *databaseNotifier = nullptr;
    ListModelScheduleTask *model = nullptr;
    QVector<ScheduleDueItem> dueItems;
    bool dirty = false;
    bool rebuilding = false;
    QDateTime lastTick;       // the instant the due list was last checked against
    qint64 dataVersion = -1;  // SQLite's count of commits made by other connections
    // "pragma data_version", prepared once: the tick asks every second.
    std::unique_ptr<QSqlQuery> versionQuery;
    // Every commit writes the database file: while the watch on it reports
    // nothing, no connection has committed and SQLite need not be asked.
    FileWatch databaseWatch;
    bool databaseWatched = false;
    Clock clock;
    ScheduleActionRunner *runner = nullptr;
};

void ServiceScheduleTaskPrivate::onModelChanged()
{
    // The due list's own re-reads are no news.
    if (rebuilding)
        return;
    dirty = true;
    wake();
    // Restarted with a whole second: the re-read comes a second after the edit.
    timer->startBeat();
    timer->wake();
}

void ServiceScheduleTaskPrivate::wake()
{
    // Before start() the timer rests too, with no last tick to count from.
    if (!timer->isResting())
        return;
    if (lastTick.isValid())
        lastTick = clockNow(clock).addMSecs(-timer->msSinceBeat());
    timer->wake();
}

// Another program (the desktop one, or the service) writing schedule_task
// changes the connection's data_version; the scheduler then re-reads at once
// rather than running a task that was deleted or switched off there.
bool ServiceScheduleTaskPrivate::tableChangedElsewhere()
{
    // A database that did not open stays closed; no attempt to open it here.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen())
        return false;
    if (dataVersion >= 0 && databaseWatched && !databaseWatch.takeChanges())
        return false;
    // Again after each change: a file put in the database's place has a watch
    // of its own.
    databaseWatched = databaseWatch.add(QFile::encodeName(db.databaseName()), kDatabaseEvents) >= 0;
    if (databaseWatched && !databaseNotifier) {
        // A commit elsewhere wakes a resting tick; the tick then takes it.
        databaseNotifier = new QSocketNotifier(databaseWatch.descriptor(), QSocketNotifier::Read);
        databaseNotifier->setEnabled(false);
        QObject::connect(databaseNotifier, &QSocketNotifier::activated, q, [this] {
            databaseNotifier->setEnabled(false);
            wake();
        });
    }
    // A statement of a connection that was closed since is prepared anew.
    if (!versionQuery || !versionQuery->exec()) {
        versionQuery = std::make_unique<QSqlQuery>(db);
        if (!versionQuery->prepare(QStringLiteral("pragma data_version")) || !versionQuery->exec())
            return false;
    }
    if (!versionQuery->next())
        return false;
    const qint64 version = versionQuery->value(0).toLongLong();
    // Reset, so that the statement holds no read lock until the next tick.
    versionQuery->finish();
    const bool changed = dataVersion >= 0 && version != dataVersion;
    dataVersion = version;
    return changed;
}

void ServiceScheduleTaskPrivate::selectAll()
{
    model->select();
    while (model->canFetchMore())
        model->fetchMore();
}

void ServiceScheduleTaskPrivate::rebuild(const QDateTime &asOf)
{
    rebuilding = true;
    dirty = false;
    dueItems.clear();
    tableChangedElsewhere(); // what is read next includes every change made so far
    selectAll();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QSqlRecord record = model->record(row);
        if (!record.value(QStringLiteral("enable")).toBool())
            continue;
        const QDateTime due = ScheduleTaskData::nextDateTime(
            record.value(QStringLiteral("cycle")).toInt(),
            ListModelScheduleTask::storedDateTime(record.value(QStringLiteral("dateTime"))),
            record.value(QStringLiteral("time")).toTime(), asOf);
        if (due.isValid())
            dueItems.append({due.toSecsSinceEpoch(), record.value(QStringLiteral("id")).toInt()});
    }
    rebuilding = false;
}

int ServiceScheduleTaskPrivate::rowOfTask(int taskId) const
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->record(row).value(QStringLiteral("id")).toInt() == taskId)
            return row;
    }
    return -1;
}

void ServiceScheduleTaskPrivate::run(int taskId)
{
    const int row = rowOfTask(taskId);
    if (row < 0)
        return;
    QSqlRecord record = model->record(row);
    const int action = record.value(QStringLiteral("action")).toInt();
    qCInfo(lcServiceScheduleTask, "task %d runs action %d", taskId, action);
    for (const ActionCall &call : kActionCalls) {
        if (call.action == action)
            call.run(runner ? *runner : *ScheduleActionRunner::defaultRunner());
    }

    if (record.value(QStringLiteral("cycle")).toInt() != ScheduleTaskData::OneShoot)
        return;
    record.setValue(QStringLiteral("enable"), false);
    if (!model->setRecord(row, record))
        qCWarning(lcServiceScheduleTask, "cannot switch off the one-shot task %d", taskId);
    selectAll();
}

ServiceScheduleTask::ServiceScheduleTask(QObject *parent)
    : QObject(parent)
    , d(new ServiceScheduleTaskPrivate(this))
{
    d->timer = new BeatTimer(kTickMs);
    d->model = new ListModelScheduleTask;
    QObject::connect(d->timer->timer(), &QTimer::timeout, this, &ServiceScheduleTask::tick);
    // Any edit of the list, and any re-read, makes the next tick rebuild first.
    auto changed = [this] { d->onModelChanged(); };
    connect(d->model, &QAbstractItemModel::dataChanged, this, changed);
    connect(d->model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(d->model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(d->model, &QAbstractItemModel::modelReset, this, changed);
}

ServiceScheduleTask::~ServiceScheduleTask()
{
    delete d->databaseNotifier;
    delete d->timer;
    delete d->model;
    delete d;
}

#ifdef TOLVANE_SERVICE
ServiceScheduleTask *ServiceScheduleTask::instance()
{
    static ServiceScheduleTask *scheduler = new ServiceScheduleTask;
    return scheduler;
}
#endif

ListModelScheduleTask *ServiceScheduleTask::model() const
{
    return d->model;
}

void ServiceScheduleTask::setClock(const Clock &clock)
{
    d->clock = clock;
    d->model->setClock(clock);
}

void ServiceScheduleTask::setActionRunner(ScheduleActionRunner *runner)
{
    d->runner = runner;
}

void ServiceScheduleTask::start()
{
    const QDateTime now = clockNow(d->clock);
    d->rebuild(now);
    d->lastTick = now;
    d->timer->startBeat();
    d->timer->wake();
}

void ServiceScheduleTask::tick()
{
    // One clock reading serves the whole tick.
    const QDateTime now = clockNow(d->clock);
    if (d->tableChangedElsewhere())
        d->dirty = true;
    if (d->dirty) {
        // Next runs are counted from the previous check, so a task that falls
        // due in the second of an edit still runs in this tick.
        const bool sincePrevious = d->lastTick.isValid() && d->lastTick <= now;
        d->rebuild(sincePrevious ? d->lastTick : now);
    }
    d->lastTick = now;

    const qint64 nowSecs = now.toSecsSinceEpoch();
    const QVector<ScheduleDueItem> items = d->dueItems;
    bool ran = false;
    for (const ScheduleDueItem &item : items) {
        if (item.dueTime <= nowSecs) {
            d->run(item.taskId);
            ran = true;
        }
    }
    // Every task gets its next run counted from now, so none runs twice for
    // one due time.
    if (ran)
        d->rebuild(now);

    // Nothing waits and only an edit or a commit can change that: the ticks
    // until then would find nothing to do.
    if (d->dueItems.isEmpty() && !d->dirty && d->databaseNotifier && d->databaseWatched) {
        d->timer->rest();
        d->databaseNotifier->setEnabled(true);
    }
}
