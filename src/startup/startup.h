#pragma once

#include "programversion.h"

#include <functional>

class ServiceScheduleTask;

// What the desktop program and the service program bring up alike: the
// settings store, the database, the alarm mails, the task scheduler and the
// shutdown countdown. Each program does its own before and after it (the
// desktop program its folders, log and window; the service program its mail
// service and the desktop-program watch) and hands in how its scheduler is
// made: the desktop program keeps it on its stack, the service program as a
// singleton.
namespace Startup {

// The program's name and the version it shows, both programs alike.
constexpr char ProgramName[] = "Tolvane Pro 2";
constexpr char ProgramVersion[] = "v" TOLVANE_VERSION;

// The first start, in this order: the settings store opens its file and
// writes the defaults of missing keys; the database makes missing tables;
// every alarm that enters the list goes to the mail service from then on; the
// scheduler is made (its task list reads the open database), reads its tasks
// and starts its one-second tick; the shutdown countdown starts its tick
// (making it makes the link manager); the program's file is watched for an
// update that replaces it.
void startCore(const std::function<ServiceScheduleTask *()> &makeScheduler);

// The other program may have saved settings and tasks meanwhile: the settings
// file is read again, the scheduler re-reads its tasks and restarts its tick,
// and the shutdown and mail services take in their settings, in this order.
// The link is the caller's business.
void reloadCore(ServiceScheduleTask &scheduler);

} // namespace Startup
