#include "service/wendraservice.h"

int main(int argc, char *argv[])
{
    WendraService service(argc, argv, QStringLiteral("Tolvane Pro 2"));
    service.setServiceDescription(QStringLiteral("Tolvane Pro 2"));
    return service.exec();
}
