#pragma once

// The interface's QML module "Wendra" 1.0: the creatable types GlobalDataDef,
// ScheduleTaskData, TableModelDevData, TableModelAlarm, TableModelSelfTest and
// TreeModelShutdown, then the singletons Translator, Alarm, Settings, DevComm,
// ServiceEMail, ServiceShutdown and PageSettingsCommon.
//
// The first six singletons are the process objects: the engine gets them
// marked as owned by the program and never deletes them. PageSettingsCommon
// is made afresh for each engine, which owns it.
//
// Called once, before the first document that imports the module is loaded;
// the registrations hold for every engine of the process.
void registerQmlTypes();
