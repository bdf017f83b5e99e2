#pragma once

#include <QString>

// The desktop program asks for the UPS link once it can watch the UPS (its
// start is done and its event loop runs), through the hand-over file
// (HandOverFile::LinkWanted): the service, which watches the UPS meanwhile,
// lets go of the link when it sees the request, and the desktop program,
// which tries to open the device every 100 ms, has it at once. The UPS is not
// left unwatched while the desktop program loads its window.
struct LinkRequest
{
    // The asking process, and when it asked (boot clock, milliseconds).
    qint64 pid = 0;
    qint64 askedMs = 0;

    // This process asks now; false when the request could not be written
    // (logged by the hand-over file).
    static bool ask(const QString &dataRoot);
    // The request of this boot; false when there is none.
    static bool read(const QString &dataRoot, LinkRequest *request);
};
