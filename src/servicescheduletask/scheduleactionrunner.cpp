/*
 * Supplies the default runner, which forwards each action to the process-wide DevComm and
 * ServiceShutdown instances.
 */
#include "servicescheduletask/scheduleactionrunner.h"

#include "devcomm/devcomm.h"
#include "serviceshutdown/serviceshutdown.h"

ScheduleActionRunner::~ScheduleActionRunner() = default;

namespace {

class SingletonActionRunner : public ScheduleActionRunner
{
public:
    void setSelfTest(int type, int time) override
    {
        DevComm::instance()->setSelfTest(type, time);
    }

    void setShutdown(bool shutdown, int time) override
    {
        DevComm::instance()->setShutdown(shutdown, time);
    }

    void startShutdown(int minutes) override
    {
        ServiceShutdown::instance()->startShutdown(minutes);
    }
};

} // namespace

ScheduleActionRunner *ScheduleActionRunner::defaultRunner()
{
    // Made once on first use and never deleted, so the pointer stays usable until the process
    // ends.
    static SingletonActionRunner *runner = new SingletonActionRunner;
    return runner;
}
