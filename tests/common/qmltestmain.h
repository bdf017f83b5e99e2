#pragma once

// The main of a QML test runner (Qt Quick Test): a data root of its own, a
// QApplication (charts and the tray need widgets), the setup object's slots
// called by the runner, and a failed run for any warning the QML engine
// raises, whether the test file checks for it or not.
//
//   class Setup : public QObject { Q_OBJECT public slots:
//       void applicationAvailable(); void qmlEngineAvailable(QQmlEngine *engine); };
//   TOLVANE_QML_TEST_MAIN(Setup, "name", "/folder/of/tst_files")
//
// The setup's applicationAvailable() calls QmlTestMain::prepareObjects() and
// its qmlEngineAvailable() QmlTestMain::countWarnings(engine).

#include "common/dataroot.h"
#include "common/testsupport.h"
#include "models/listmodelemailuser.h"
#include "qmlregistration/qmlregistration.h"
#include "serviceemail/serviceemail.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/servicescheduletask.h"
#include "startup/startup.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QtQuickTest>

#include <atomic>
#include <cstdio>

namespace QmlTestMain {

inline std::atomic<int> &warnings()
{
    static std::atomic<int> count{0};
    return count;
}

// The data folders, the settings store, the database and the "Wendra" module,
// as the desktop program has them before it loads its documents.
inline void prepareObjects()
{
    TestSupport::openDataRoot();
    registerQmlTypes();
}

inline void countWarnings(QQmlEngine *engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, engine,
                     [](const QList<QQmlError> &list) { warnings() += list.size(); });
}

// The context properties the desktop program's view sets, for a runner that
// owns the window itself (the documents must cope with none) and whose program
// folder is appDir.
inline void setProgramContext(QQmlEngine *engine, ServiceScheduleTask *scheduler, const QString &appDir)
{
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("appVersion"), QString::fromUtf8(Startup::ProgramVersion));
    context->setContextProperty(QStringLiteral("appName"), QStringLiteral("Tolvane Pro 2"));
    context->setContextProperty(QStringLiteral("appIcon"), QStringLiteral("Tolvine.ico"));
    context->setContextProperty(QStringLiteral("listModelScheduleTask"), scheduler->model());
    context->setContextProperty(QStringLiteral("listModelEMailUser"), ServiceEMail::instance()->userModel());
    context->setContextProperty(QStringLiteral("window"), QVariant::fromValue<QObject *>(nullptr));
    context->setContextProperty(QStringLiteral("appDir"), appDir);
}

inline int finish(int failures)
{
    if (warnings() > 0) {
        std::fprintf(stderr, "FAIL: the QML engine raised %d warning(s), see above\n", int(warnings()));
        return failures + 1;
    }
    return failures;
}

} // namespace QmlTestMain

#define TOLVANE_QML_TEST_MAIN(SetupClass, name, folder)                                              \
    int main(int argc, char *argv[])                                                                 \
    {                                                                                                \
        QTemporaryDir home;                                                                          \
        TestSupport::prepare(home);                                                                  \
        QApplication app(argc, argv);                                                                \
        app.setApplicationName(QStringLiteral("tolvane-test"));                                     \
        SetupClass setup;                                                                            \
        return QmlTestMain::finish(quick_test_main_with_setup(argc, argv, name, folder, &setup));    \
    }
