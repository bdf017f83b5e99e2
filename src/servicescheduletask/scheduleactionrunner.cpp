#include "servicescheduletask/scheduleactionrunner.h"

#include <QtGlobal>

ScheduleActionRunner::~ScheduleActionRunner() = default;

namespace {

class SingletonActionRunner : public ScheduleActionRunner
{
public:
    void setSelfTest(int type, int time) override
    {
        qWarning("Schedule: no UPS link in this build; self-test %d (%d) not sent", type, time);
    }

    void setShutdown(bool shutdown, int time) override
    {
        qWarning("Schedule: no UPS link in this build; shutdown %d (%d) not sent", shutdown, time);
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
