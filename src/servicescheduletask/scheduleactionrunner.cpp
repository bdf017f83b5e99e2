#include "servicescheduletask/scheduleactionrunner.h"

#include "devcomm/devcomm.h"

#include <QtGlobal>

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
        qWarning("Schedule: no shutdown service in this build; countdown of %d min not started", minutes);
    }
};

} // namespace

ScheduleActionRunner *ScheduleActionRunner::defaultRunner()
{
    static SingletonActionRunner *runner = new SingletonActionRunner;
    return runner;
}
