#pragma once

// What a due task does reaches the UPS link and the shutdown countdown through
// this interface, one method per call the scheduler makes. The default runner
// calls the process's link manager and shutdown service.
class ScheduleActionRunner
{
public:
    virtual ~ScheduleActionRunner();

    // A UPS self-test of the given type (DevComm::setSelfTest).
    virtual void setSelfTest(int type, int time) = 0;
    // UPS output off after a delay, or with false its cancel (DevComm::setShutdown).
    virtual void setShutdown(bool shutdown, int time) = 0;
    // The shutdown countdown; 0 minutes means 10 seconds (ServiceShutdown::startShutdown).
    virtual void startShutdown(int minutes) = 0;

    // The runner that calls the real singletons; lives until the process ends.
    static ScheduleActionRunner *defaultRunner();
};
