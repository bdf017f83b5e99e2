#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QHash>
#include <QSqlTableModel>
#include <QVariant>

class ListModelScheduleTaskPrivate;

// The stored scheduled tasks (table schedule_task) as a list: role 256 + i is
// column i, named by its field, and the time role shows the next run. Every
// edit is written to the database at once.
class ListModelScheduleTask : public QSqlTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColumnId = 0,
        ColumnDateTime = 1,
        ColumnCycle = 2,
        ColumnTime = 3,
        ColumnAction = 4,
        ColumnEnable = 5,
    };

    static constexpr int FirstFieldRole = Qt::UserRole; // 256
    static const char *const DateTimeFormat;            // "yyyy-MM-dd hh:mm:ss"

    explicit ListModelScheduleTask(QObject *parent = nullptr);
    ~ListModelScheduleTask() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

#ifndef TOLVANE_SERVICE
    // task: a map with the keys "cycle", "time", "action" and "enable".
    Q_INVOKABLE void addTask(const QVariant &task);
    Q_INVOKABLE void delTask(int row);
    // Changes "cycle", "time" and "action"; the added date and the switch stay.
    Q_INVOKABLE void updateTask(int row, const QVariant &task);
#endif

    // Where "now" comes from for the next-run role and new tasks' dates.
    void setClock(const Clock &clock);
    Clock clock() const;

    // The stored added date of a task as a date-time ("yyyy-MM-dd hh:mm:ss").
    static QDateTime storedDateTime(const QVariant &value);

signals:
    void taskChanged();

private:
    Q_DISABLE_COPY(ListModelScheduleTask)
    ListModelScheduleTaskPrivate *d;
};
