#pragma once

#include <QLoggingCategory>

// One logging category a component, named after it. The name stands before
// each message of the component, in the daily log as in Qt's own output
// ("DevComm: ..."), and switches the component's lines through
// QT_LOGGING_RULES, e.g. QT_LOGGING_RULES="DevComm.debug=false" or
// "*.debug=true". The desktop program writes debug lines by default; the
// service program writes none unless the rules ask for them.
Q_DECLARE_LOGGING_CATEGORY(lcAlarm)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcCrashDump)
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcDevComm)
Q_DECLARE_LOGGING_CATEGORY(lcHandOver)
Q_DECLARE_LOGGING_CATEGORY(lcMegatec)
Q_DECLARE_LOGGING_CATEGORY(lcModels)
Q_DECLARE_LOGGING_CATEGORY(lcPageSettingsCommon)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcServiceBackend)
Q_DECLARE_LOGGING_CATEGORY(lcServiceEMail)
Q_DECLARE_LOGGING_CATEGORY(lcServiceScheduleTask)
Q_DECLARE_LOGGING_CATEGORY(lcServiceShutdown)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance)
Q_DECLARE_LOGGING_CATEGORY(lcTranslator)
Q_DECLARE_LOGGING_CATEGORY(lcTreeModelShutdown)
Q_DECLARE_LOGGING_CATEGORY(lcWorkbook)
