#pragma once

// Switches the machine off.
class SystemPower
{
public:
    virtual ~SystemPower() = default;

    // Asks the system to power off now, without asking the user. Returns false
    // when the request could not be made or was refused; the reason is logged.
    virtual bool powerOff() = 0;

    // The implementation in use: systemd-logind unless a stand-in is set.
    static SystemPower *instance();
    // Installs a stand-in (not taken over); nullptr restores the default.
    static void setInstance(SystemPower *power);
};
