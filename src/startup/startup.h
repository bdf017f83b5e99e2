#pragma once

#include "platform/pathtrust.h"
#include "programversion.h"

#include <QString>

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

// Why a program run as root does not work in its data root: another account
// owns or may change the data root, one of its data folders or a folder above
// them, and could put a link there that root would then write through.
struct DataRootRefusal
{
    QString folder;         // the data root or data folder refused; empty: none is
    PathTrust::Fault fault; // the first folder from / down to it that another account can change

    bool isRefused() const { return !folder.isEmpty(); }
    // Why, after the folder at fault where that is not the one refused:
    // "/home/ann: it belongs to the account ann".
    QString cause() const;
};

// Asked before anything is written below the data root (the data root is
// chosen here, when no one did so before). For root, the data root and then
// each data folder, each judged from / down; one not made yet by the folder
// it would be made in. No refusal for any other account: its data is its own.
DataRootRefusal dataRootRefusal();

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
