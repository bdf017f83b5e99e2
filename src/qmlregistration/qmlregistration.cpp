/*
 * Registers the interface's QML types and singletons under one module name and version, so every
 * engine of the process sees the same names. Creatable types are registered as plain types. The
 * process objects go through processSingleton, which returns the object that already exists,
 * marked as owned by the program. PageSettingsCommon goes through a factory that makes a new
 * object each time an engine asks for one, and that engine keeps it.
 */
#include "qmlregistration/qmlregistration.h"

#include "alarm/alarm.h"
#include "devcomm/devcomm.h"
#include "filedialog/filedialog.h"
#include "globaldatadef/globaldatadef.h"
#include "models/tablemodelalarm.h"
#include "models/tablemodeldevdata.h"
#include "models/tablemodelselftest.h"
#include "pagesettingscommon/pagesettingscommon.h"
#include "servicescheduletask/scheduletaskdata.h"
#include "serviceemail/serviceemail.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"
#include "translator/translator.h"
#include "treemodelshutdown/treemodelshutdown.h"

#include <QQmlEngine>

namespace {

// Every registration below uses these three values, so a document must import "Wendra 1.0" to see
// any of the types; changing one changes the import line of every document.
const char kUri[] = "Wendra";
const int kMajor = 1;
const int kMinor = 0;

// Hands a process singleton to an engine without giving it away: the object
// outlives every engine (the message handler reaches Settings up to the end).
template <typename T>
QObject *processSingleton(QQmlEngine *, QJSEngine *)
{
    T *object = T::instance();
    // Without CppOwnership the engine takes a singleton returned from the callback as its own and
    // deletes it with the engine, which would leave T::instance() pointing at a deleted object for
    // the rest of the process.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// One settings-file helper per engine, deleted with it.
QObject *pageSettingsCommon(QQmlEngine *, QJSEngine *)
{
    // No parent and no ownership call: the engine owns what this returns and deletes it when the
    // engine is destroyed, so each engine has its own copy.
    return new PageSettingsCommon;
}

} // namespace

void registerQmlTypes()
{
    qmlRegisterType<GlobalDataDef>(kUri, kMajor, kMinor, "GlobalDataDef");
    qmlRegisterType<ScheduleTaskData>(kUri, kMajor, kMinor, "ScheduleTaskData");
    qmlRegisterType<TableModelDevData>(kUri, kMajor, kMinor, "TableModelDevData");
    qmlRegisterType<TableModelAlarm>(kUri, kMajor, kMinor, "TableModelAlarm");
    qmlRegisterType<TableModelSelfTest>(kUri, kMajor, kMinor, "TableModelSelfTest");
    qmlRegisterType<TreeModelShutdown>(kUri, kMajor, kMinor, "TreeModelShutdown");
    qmlRegisterType<FileDialog>(kUri, kMajor, kMinor, "FileDialog");

    // An engine calls the callback the first time it needs the singleton; with processSingleton,
    // every engine gets the same process object.
    qmlRegisterSingletonType<Translator>(kUri, kMajor, kMinor, "Translator", processSingleton<Translator>);
    qmlRegisterSingletonType<Alarm>(kUri, kMajor, kMinor, "Alarm", processSingleton<Alarm>);
    qmlRegisterSingletonType<Settings>(kUri, kMajor, kMinor, "Settings", processSingleton<Settings>);
    qmlRegisterSingletonType<DevComm>(kUri, kMajor, kMinor, "DevComm", processSingleton<DevComm>);
    qmlRegisterSingletonType<ServiceEMail>(kUri, kMajor, kMinor, "ServiceEMail", processSingleton<ServiceEMail>);
    qmlRegisterSingletonType<ServiceShutdown>(kUri, kMajor, kMinor, "ServiceShutdown",
                                              processSingleton<ServiceShutdown>);
    qmlRegisterSingletonType<PageSettingsCommon>(kUri, kMajor, kMinor, "PageSettingsCommon", pageSettingsCommon);
}
