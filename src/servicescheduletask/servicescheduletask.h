#pragma once

#include "platform/clock.h"

#include <QObject>

class ListModelScheduleTask;
class ScheduleActionRunner;
class ServiceScheduleTaskPrivate;

// Carries out the stored scheduled tasks when they fall due: a one-second tick
// compares a due list (the next run of every enabled task) with the clock and
// runs a self-test, a UPS power-on or the shutdown countdown. A one-shot task
// is switched off once it has run.
class ServiceScheduleTask : public QObject
{
    Q_OBJECT
public:
    explicit ServiceScheduleTask(QObject *parent = nullptr);
    ~ServiceScheduleTask() override;

#ifdef TOLVANE_SERVICE
    static ServiceScheduleTask *instance();
#endif

    // Re-reads the tasks and (re)starts the one-second tick.
    void start();

    // The task list; this object owns it.
    ListModelScheduleTask *model() const;

    // One step of the scheduler; the timer calls it every second.
    void tick();

    // Where "now" comes from (the model uses the same clock).
    void setClock(const Clock &clock);
    // Who carries out the actions; not owned. nullptr restores the default.
    void setActionRunner(ScheduleActionRunner *runner);

private:
    Q_DISABLE_COPY(ServiceScheduleTask)
    ServiceScheduleTaskPrivate *d;
};
