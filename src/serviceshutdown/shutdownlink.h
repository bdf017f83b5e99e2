#pragma once

#include <functional>

class AlarmRecord;
class QObject;
struct PowerState;

// What the shutdown countdown needs of the UPS link: the UPS's power state,
// the UPS-off command, and the news of each change of the UPS's data and of
// each take of the link. In the programs it is DevComm (see
// DevCommShutdownLink); tests put a recording stand-in here.
class ShutdownLink
{
public:
    virtual ~ShutdownLink() = default;

    virtual PowerState powerState() const = 0;
    // shutdown true: switch the UPS output off after `time` minutes;
    // false: cancel that.
    virtual void setShutdown(bool shutdown, int time) = 0;
    // From now on, in the thread of `context` and while it lives: dataChanged
    // each time the UPS's data changed, taken each time the program takes the
    // link (with the alarm record it goes on from).
    virtual void watch(QObject *context, const std::function<void()> &dataChanged,
                       const std::function<void(const AlarmRecord &)> &taken) = 0;
};

// The link as the programs have it: DevComm, created on first use. Its
// notifications reach the watcher directly.
class DevCommShutdownLink : public ShutdownLink
{
public:
    PowerState powerState() const override;
    void setShutdown(bool shutdown, int time) override;
    void watch(QObject *context, const std::function<void()> &dataChanged,
               const std::function<void(const AlarmRecord &)> &taken) override;
};
