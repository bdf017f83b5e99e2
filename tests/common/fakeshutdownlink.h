#pragma once

#include "driver/megatec/megatec.h"
#include "serviceshutdown/shutdownlink.h"

#include <QPair>
#include <QVector>

// A recording stand-in for the UPS link of the shutdown countdown: the test
// sets the status bits and the capacity, and reads back every UPS-off command
// and cancel that was sent.
class FakeShutdownLink : public ShutdownLink
{
public:
    using Call = QPair<bool, int>; // setShutdown(shutdown, time)

    PowerState powerState() const override { return state; }
    void setShutdown(bool shutdown, int time) override { calls.append({shutdown, time}); }
    void watch(QObject *, const std::function<void()> &dataChanged,
               const std::function<void(const AlarmRecord &)> &taken) override
    {
        m_dataChanged = dataChanged;
        m_taken = taken;
    }

    // The UPS answers with these status bits and this capacity.
    void report(quint8 status, float capacity = 100)
    {
        state = Megatec::powerStateOf(status);
        state.online = true;
        state.capacityKnown = true;
        state.battCapacity = capacity;
        changed();
    }
    // The link is lost: the data block is cleared and signalled, offline.
    void lose()
    {
        state = PowerState{};
        changed();
    }
    // The program takes the link, going on from `record`.
    void take(const AlarmRecord &record)
    {
        if (m_taken)
            m_taken(record);
    }

    // Online, all clear, no capacity known until the first report.
    PowerState state = [] {
        PowerState online;
        online.online = true;
        return online;
    }();
    QVector<Call> calls;

private:
    void changed()
    {
        if (m_dataChanged)
            m_dataChanged();
    }

    std::function<void()> m_dataChanged;
    std::function<void(const AlarmRecord &)> m_taken;
};
