#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

class ScheduleTaskDataPrivate;

// One scheduled task as the task editor handles it, the cycle and action
// values stored in schedule_task, and the rule that finds a task's next run.
class ScheduleTaskData : public QObject
{
    Q_OBJECT
#ifndef TOLVANE_SERVICE
    Q_PROPERTY(int cycle READ cycle WRITE setCycle NOTIFY cycleChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(int action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
#endif
public:
    enum ScheduleTaskCycle {
        OneShoot = 0,
        EveryDay = 1,
        EveryWeek = 2,
        EveryMonth = 3,
    };
    Q_ENUM(ScheduleTaskCycle)

    enum ScheduleTaskAction {
        SelfTest10S = 0,
        SelfTestToEOD = 1,
        PowerOn = 2,
        PowerOff = 3,
    };
    Q_ENUM(ScheduleTaskAction)

    explicit ScheduleTaskData(QObject *parent = nullptr);
    ~ScheduleTaskData() override;

    // The accessors of the properties; the service program has the
    // accessors but, without an interface, no properties.
    int cycle() const;
    void setCycle(int cycle);
    QString time() const;
    void setTime(const QString &time);
    int action() const;
    void setAction(int action);
    bool enable() const;
    void setEnable(bool enable);

    // The next run of a task, in local time: cycle as stored, taskDateTime the
    // moment the task was added, taskTime its time of day. Invalid when the
    // task never runs (unknown cycle, unreadable time or added date).
    static QDateTime nextDateTime(int cycle, const QDateTime &taskDateTime, const QTime &taskTime);
    static QDateTime nextDateTime(int cycle, const QDateTime &taskDateTime, const QTime &taskTime,
                                  const QDateTime &now);

    // Today at taskTime while that second is still ahead of now, else tomorrow.
    static QDateTime nextDailyDateTime(const QTime &taskTime);
    static QDateTime nextDailyDateTime(const QTime &taskTime, const QDateTime &now);

signals:
    void cycleChanged();
    void timeChanged();
    void actionChanged();
    void enableChanged();

private:
    Q_DISABLE_COPY(ScheduleTaskData)
    ScheduleTaskDataPrivate *d;
};
