/*
 * Presents the schedule_task table as a list model in which each role from FirstFieldRole upward
 * reads or writes one column, and each edit is written to the database as it is made. data()
 * replaces the time column with the task's next run. It computes that from the cycle, the stored
 * added date and the time of day, with now taken from the model's clock. setData, addTask, delTask
 * and updateTask emit taskChanged after they act, and the last three re-select the table first.
 */
#include "servicescheduletask/listmodelscheduletask.h"

#include "database/database.h"
#include "database/tablerolenames.h"
#include "log/logcategories.h"
#include "servicescheduletask/scheduletaskdata.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

const char *const ListModelScheduleTask::DateTimeFormat = "yyyy-MM-dd hh:mm:ss";

class ListModelScheduleTaskPrivate
{
public:
    Clock clock;
};

ListModelScheduleTask::ListModelScheduleTask(QObject *parent)
    : QSqlTableModel(parent, QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false))
    , d(new ListModelScheduleTaskPrivate)
{
    setTable(Database::tableName(Database::TableScheduleTask));
    // With OnFieldChange each setData is submitted at once, so its return value tells whether the
    // database took the edit.
    setEditStrategy(QSqlTableModel::OnFieldChange);
    select();
}

ListModelScheduleTask::~ListModelScheduleTask()
{
    delete d;
}

void ListModelScheduleTask::setClock(const Clock &clock)
{
    d->clock = clock;
}

Clock ListModelScheduleTask::clock() const
{
    return d->clock;
}

QDateTime ListModelScheduleTask::storedDateTime(const QVariant &value)
{
    const QDateTime dateTime =
        QDateTime::fromString(value.toString(), QString::fromLatin1(DateTimeFormat));
    // The text is parsed in DateTimeFormat first; a value that does not parse falls back to
    // QVariant's own conversion.
    return dateTime.isValid() ? dateTime : value.toDateTime();
}

QVariant ListModelScheduleTask::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Role 256 + i reads column i, so role 258 gives the cycle column; lower roles keep their
    // base-class meaning.
    if (role < FirstFieldRole)
        return QSqlTableModel::data(index, role);

    const int row = index.row();
    const int column = role - FirstFieldRole;
    if (column != ColumnTime)
        return QSqlTableModel::data(this->index(row, column), Qt::DisplayRole);

    // The list shows when the task runs next, not the stored time of day.
    const QDateTime next = ScheduleTaskData::nextDateTime(
        QSqlTableModel::data(this->index(row, ColumnCycle)).toInt(),
        storedDateTime(QSqlTableModel::data(this->index(row, ColumnDateTime))),
        QSqlTableModel::data(this->index(row, ColumnTime)).toTime(), clockNow(d->clock));
    // When no next run can be found, an empty string is shown.
    return next.isValid() ? next.toString(QString::fromLatin1(DateTimeFormat)) : QString();
}

bool ListModelScheduleTask::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role < FirstFieldRole)
        return QSqlTableModel::setData(index, value, role);

    // The column comes from the role as in data(); a failure here is a failed database write, and
    // its error is logged.
    const bool ok = QSqlTableModel::setData(this->index(index.row(), role - FirstFieldRole), value, Qt::EditRole);
    if (ok)
        emit taskChanged();
    else
        qCWarning(lcServiceScheduleTask, "cannot store row %d: %s", index.row(), qPrintable(lastError().text()));
    return ok;
}

QHash<int, QByteArray> ListModelScheduleTask::roleNames() const
{
    return tableRoleNames(record());
}

#ifndef TOLVANE_SERVICE
namespace {

// Each field set here is marked for writing: a row whose last change (the
// switch, through setData) was written without a new select comes back from
// record() with every field marked as already written, and setRecord would
// then write nothing.
void setFromMap(QSqlRecord &record, const QVariantMap &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        record.setValue(name, map.value(name));
        record.setGenerated(name, true);
    }
}

} // namespace

void ListModelScheduleTask::addTask(const QVariant &task)
{
    // record() without a row gives the table's field layout; the added date is stamped with the
    // model's clock, in the format storedDateTime parses.
    QSqlRecord record = this->record();
    record.setValue(QStringLiteral("dateTime"),
                    clockNow(d->clock).toString(QString::fromLatin1(DateTimeFormat)));
    setFromMap(record, task.toMap(), {"cycle", "time", "action", "enable"});
    // The id is left to the database.
    record.setGenerated(QStringLiteral("id"), false);
    // -1 appends; a failed insert is only logged, and the select and signal still follow.
    if (!insertRecord(-1, record))
        qCWarning(lcServiceScheduleTask, "cannot add a task: %s", qPrintable(lastError().text()));
    select();
    emit taskChanged();
}

void ListModelScheduleTask::delTask(int row)
{
    if (!removeRow(row))
        qCWarning(lcServiceScheduleTask, "cannot delete row %d: %s", row, qPrintable(lastError().text()));
    select();
    emit taskChanged();
}

void ListModelScheduleTask::updateTask(int row, const QVariant &task)
{
    // For a row out of range the record is empty, and setting its fields leaves it so, which the
    // check below catches.
    QSqlRecord record = this->record(row);
    setFromMap(record, task.toMap(), {"cycle", "time", "action"});
    if (record.isEmpty() || !setRecord(row, record))
        qCWarning(lcServiceScheduleTask, "cannot change row %d: %s", row, qPrintable(lastError().text()));
    select();
    emit taskChanged();
}
#endif
