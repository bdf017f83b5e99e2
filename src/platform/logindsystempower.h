#pragma once

#include "platform/systempower.h"

// Powers off through systemd-logind's Manager.PowerOff on the system bus.
class LogindSystemPower : public SystemPower
{
public:
    // Longest wait for logind's answer.
    static constexpr int ReplyTimeoutMs = 10000;

    bool powerOff() override;
};
