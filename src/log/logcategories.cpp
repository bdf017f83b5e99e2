/*
 * Defines each category declared in the header, all with the same default lowest level. The
 * TOLVANE_SERVICE build flag decides that level, so one source serves both programs.
 */
#include "log/logcategories.h"

namespace {
// The lowest level a category writes unless QT_LOGGING_RULES says otherwise:
// the desktop program's daily log keeps debug lines, the service program's
// output does not.
#ifdef TOLVANE_SERVICE
constexpr QtMsgType LowestLevel = QtInfoMsg;
#else
// Q_LOGGING_CATEGORY turns off the levels below this one unless a QT_LOGGING_RULES rule for the
// category turns them on again.
constexpr QtMsgType LowestLevel = QtDebugMsg;
#endif
} // namespace

// Each macro defines a function such as lcAlarm() that returns the category object.
// WriteHealth::Category takes its functions as pointers of exactly this type. The quoted string,
// not the lc name, is what messages show and what the rules match.
Q_LOGGING_CATEGORY(lcAlarm, "Alarm", LowestLevel)
Q_LOGGING_CATEGORY(lcApp, "App", LowestLevel)
Q_LOGGING_CATEGORY(lcCrashDump, "CrashDump", LowestLevel)
Q_LOGGING_CATEGORY(lcDatabase, "Database", LowestLevel)
Q_LOGGING_CATEGORY(lcDevComm, "DevComm", LowestLevel)
Q_LOGGING_CATEGORY(lcHandOver, "HandOver", LowestLevel)
Q_LOGGING_CATEGORY(lcMegatec, "Megatec", LowestLevel)
Q_LOGGING_CATEGORY(lcModels, "Models", LowestLevel)
Q_LOGGING_CATEGORY(lcPageSettingsCommon, "PageSettingsCommon", LowestLevel)
Q_LOGGING_CATEGORY(lcPlatform, "Platform", LowestLevel)
Q_LOGGING_CATEGORY(lcServiceBackend, "ServiceBackend", LowestLevel)
Q_LOGGING_CATEGORY(lcServiceEMail, "ServiceEMail", LowestLevel)
Q_LOGGING_CATEGORY(lcServiceScheduleTask, "ServiceScheduleTask", LowestLevel)
Q_LOGGING_CATEGORY(lcServiceShutdown, "ServiceShutdown", LowestLevel)
Q_LOGGING_CATEGORY(lcSettings, "Settings", LowestLevel)
Q_LOGGING_CATEGORY(lcSingleInstance, "SingleInstance", LowestLevel)
Q_LOGGING_CATEGORY(lcTranslator, "Translator", LowestLevel)
Q_LOGGING_CATEGORY(lcTreeModelShutdown, "TreeModelShutdown", LowestLevel)
Q_LOGGING_CATEGORY(lcWorkbook, "Workbook", LowestLevel)
