// Precompiled for the test targets: the project's common Qt headers and Qt Test.
#pragma once
#ifdef __cplusplus
#include "qt_pch.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#endif
