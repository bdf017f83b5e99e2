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

protected:
    // Run as root, the service works only in folders that no other account can
    // change: its data root and the data folders below it. Otherwise it would
    // open, create and replace files where that account can put links and
    // files of its own, and lock that account out of the files it makes.
    QString startProblem() override;

private:
    bool m_startedBefore = false;
};
