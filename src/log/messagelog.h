#pragma once

#include <QString>
#include <QtGlobal>

// The daily log file: every Qt message of the process becomes one line of
// <data root>/log/yyyy-MM-dd.txt.
void installMessageHandler();
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
