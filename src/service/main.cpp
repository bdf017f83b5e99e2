#include "service/wendraservice.h"

#include <QByteArray>

int main(int argc, char *argv[])
{
    // Qt's own event loop: the service has no use for GLib's, which costs an
    // extra wakeup for every event posted, for months on end.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    WendraService service(argc, argv, QStringLiteral("Tolvane Pro 2"));
    service.setServiceDescription(QStringLiteral("Tolvane Pro 2"));
    return service.exec();
}
