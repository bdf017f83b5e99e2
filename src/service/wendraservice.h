#pragma once

#include "platform/servicebase.h"

// The service object: brings the service's objects up on the first start() and
// lets go of the UPS link on stop().
class WendraService : public ServiceBase
{
public:
    WendraService(int argc, char **argv, const QString &name);

    // First call: settings store, database, scheduler, shutdown countdown,
    // mail service and the desktop-program watch, in this order. Later calls
    // read the settings file again, restart the scheduler, let the shutdown
    // and mail services reload their settings and start the watch again.
    void start() override;
    // Stops the UPS link and the watch; everything else runs until the
    // process ends.
    void stop() override;

private:
    bool m_startedBefore = false;
};
