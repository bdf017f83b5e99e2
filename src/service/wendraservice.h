#pragma once

#include "platform/servicebase.h"

// The service object: brings the service's objects up on the first start().
class WendraService : public ServiceBase
{
public:
    WendraService(int argc, char **argv, const QString &name);

protected:
    void start() override;
    void stop() override;

private:
    bool m_startedBefore = false;
};
