#include "serviceshutdown/shutdownlink.h"

#include "devcomm/devcomm.h"

DevCommShutdownLink::DevCommShutdownLink(QObject *parent)
    : ShutdownLink(parent)
{
    connect(DevComm::instance(), &DevComm::devDataChanged, this, &ShutdownLink::devDataChanged);
    DevComm::instance()->onLinkTaken(this, [this](const AlarmRecord &record) { emit linkTaken(record); });
}

UpsData *DevCommShutdownLink::upsData()
{
    return DevComm::instance()->upsData();
}

bool DevCommShutdownLink::isOnline() const
{
    return DevComm::instance()->isOnline();
}

void DevCommShutdownLink::setShutdown(bool shutdown, int time)
{
    DevComm::instance()->setShutdown(shutdown, time);
}
