// Starts as an instance of a program guarded by SingleApplication.
// First instance: prints "first" and then each message it receives, one per line.
// Later instance: sends its first argument and exits 0 when delivered, else 1.
#include "singleinstance/singleapplication.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    SingleApplication app(argc, argv);
    const QString message = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (app.isRunning())
        return app.sendMessage(message, 5000) ? 0 : 1;
    QObject::connect(&app, &SingleApplication::messageReceived, [](const QString &text) {
        std::printf("message:%s\n", qPrintable(text));
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
