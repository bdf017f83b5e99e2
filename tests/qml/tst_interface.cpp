// Runs the interface tests written in QML (tests/qml/tst_*.qml) against the
// documents built into the program, with the program's own objects behind
// them: the "Wendra" module, the context properties the desktop program sets,
// and a data root of the test's own. The context property "upsSimulator"
// brings up a simulated UPS on a serial line for the tests that want live
// data (started on first use); "mailAddressCases" holds the address rule's
// cases (tests/fixtures/mailaddresses.json).
//
// Every warning the QML engine raises while a test file runs (a binding that
// fails, a property that does not exist, a document that does not load) fails
// the run, whether the test file checks for it or not.

#include "common/qmltestmain.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "database/database.h"
#include "devcomm/serialportscan.h"
#include "qmlregistration/qmlregistration.h"
#include "models/listmodelemailuser.h"
#include "serviceemail/serviceemail.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/servicescheduletask.h"
#include "settings/settings.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QtQuickTest>

#include <memory>

namespace {

// The UPS simulator as QML sees it.
class QmlUpsSimulator : public QObject
{
    Q_OBJECT

public:
    // The serial port of the simulated UPS; empty when it does not come up.
    Q_INVOKABLE QString start() { return m_ups.start() ? m_ups.portName() : QString(); }
    // Readings and status bits to report from now on (see UpsSimulator::set).
    Q_INVOKABLE bool set(const QVariantMap &values) { return m_ups.set(values); }

private:
    UpsSimulator m_ups;
};

class InterfaceSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // One serial port that the machine does not have: the port list is
        // the same everywhere, and choosing it opens nothing.
        SerialPortScan::setDefaultEnumerator([] { return QStringList{QStringLiteral("ttyTOLVANETEST0")}; });
        QmlTestMain::prepareObjects();
        m_scheduler = std::make_unique<ServiceScheduleTask>();
    }

    // The same context properties as the desktop program's view.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlTestMain::countWarnings(engine);
        QmlTestMain::setProgramContext(engine, m_scheduler.get(), QCoreApplication::applicationDirPath());
        engine->rootContext()->setContextProperty(QStringLiteral("upsSimulator"), &m_ups);
        // The address rule's cases, shared with the C++ tests.
        QFile cases(TestSupport::fixture(QStringLiteral("mailaddresses.json")));
        if (cases.open(QIODevice::ReadOnly))
            engine->rootContext()->setContextProperty(QStringLiteral("mailAddressCases"),
                                                      QJsonDocument::fromJson(cases.readAll()).toVariant());
    }

    void cleanupTestCase() { m_scheduler.reset(); }

private:
    std::unique_ptr<ServiceScheduleTask> m_scheduler;
    QmlUpsSimulator m_ups;
};

} // namespace

TOLVANE_QML_TEST_MAIN(InterfaceSetup, "interface", TOLVANE_QML_TESTS)

#include "tst_interface.moc"
