#include "service/wendraservice.h"
#include "startup/startup.h"

#include <QByteArray>

int main(int argc, char *argv[])
{
    // Qt's own event loop: the service has no use for GLib's, which costs an
    // extra wakeup for every event posted, for months on end.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    const QString name = QString::fromUtf8(Startup::ProgramName);
    WendraService service(argc, argv, name);
    service.setServiceDescription(name);
    return service.exec();
}
