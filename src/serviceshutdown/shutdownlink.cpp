/*
 * Passes each ShutdownLink call straight to DevComm::instance(), so the countdown reaches the UPS
 * through the one DevComm object.
 */
#include "serviceshutdown/shutdownlink.h"

#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"

PowerState DevCommShutdownLink::powerState() const
{
    return DevComm::instance()->powerState();
}

void DevCommShutdownLink::setShutdown(bool shutdown, int time)
{
    DevComm::instance()->setShutdown(shutdown, time);
}

void DevCommShutdownLink::watch(QObject *context, const std::function<void()> &dataChanged,
                                const std::function<void(const AlarmRecord &)> &taken)
{
    // Passing `context` to connect makes Qt run dataChanged in that object's thread and drop the
    // connection once it is destroyed.
    QObject::connect(DevComm::instance(), &DevComm::devDataChanged, context, dataChanged);
    DevComm::instance()->onLinkTaken(context, taken);
}
