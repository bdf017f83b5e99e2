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

    UpsData *upsData() override { return &data; }
    bool isOnline() const override { return online; }
    void setShutdown(bool shutdown, int time) override { calls.append({shutdown, time}); }

    // The UPS answers with these status bits and this capacity.
    void report(quint8 status, float capacity = 100)
    {
        online = true;
        data.status = status;
        data.battCapacity = capacity;
        emit devDataChanged();
    }
    // The link is lost: the data block is cleared and signalled, offline.
    void lose()
    {
        data = UpsData{};
        online = false;
        emit devDataChanged();
    }

    UpsData data{};
    bool online = true;
    QVector<Call> calls;
};
