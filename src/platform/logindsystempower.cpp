#include "platform/logindsystempower.h"
#include "log/logcategories.h"
#include "platform/platformslot.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDebug>

namespace {

PlatformSlot<SystemPower, LogindSystemPower> &slot()
{
    static PlatformSlot<SystemPower, LogindSystemPower> holder;
    return holder;
}

const char LogindService[] = "org.freedesktop.login1";
const char LogindPath[] = "/org/freedesktop/login1";
const char LogindManager[] = "org.freedesktop.login1.Manager";
const char DefaultSystemBus[] = "unix:path=/var/run/dbus/system_bus_socket";

// The system bus address as libdbus finds it, read anew on each call (libdbus
// itself keeps the first one it saw for the life of the process).
QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QLatin1String(DefaultSystemBus) : address;
}

} // namespace

SystemPower *SystemPower::instance()
{
    return slot().get();
}

void SystemPower::setInstance(SystemPower *power)
{
    slot().set(power);
}

bool LogindSystemPower::powerOff()
{
    // A connection of our own for this one call, to the bus that the
    // environment names now; nothing of it stays behind.
    const QString name = QStringLiteral("tolvane-power-off");
    bool accepted = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(systemBusAddress(), name);
        if (!bus.isConnected()) {
            qCWarning(lcPlatform) << "Power off failed: no system bus:" << bus.lastError().message();
        } else {
            QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(LogindService),
                                                              QLatin1String(LogindPath),
                                                              QLatin1String(LogindManager),
                                                              QStringLiteral("PowerOff"));
            call << false; // not interactive: no authentication prompt
            const QDBusMessage reply = bus.call(call, QDBus::Block, ReplyTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage)
                accepted = true;
            else
                qCWarning(lcPlatform) << "Power off failed:" << reply.errorName() << reply.errorMessage();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return accepted;
}
