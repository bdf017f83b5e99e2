// Runs the interface tests written in QML (tests/qml/tst_*.qml) against the
// documents built into the program, with the program's own objects behind
// them: the "Wendra" module, the context properties the desktop program sets,
// and a data root of the test's own. The context property "upsSimulator"
// brings up a simulated UPS on a serial line for the tests that want live
// data (started on first use); "mailAddressCases" holds the address rule's
// cases (tests/fixtures/mailaddresses.json), and "fileDialogs" works a file
// dialog that a page opened.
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

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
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

// Qt's file dialog that a page opened, as a user works it: a name typed into
// its name field, then its accept button; a question it asks on the way is
// answered, and its text reported.
class QmlFileDialogs : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool isOpen() const { return shown() != nullptr; }

    // Types name and presses the accept button; a question that follows is
    // answered yes or no. The question's text, empty when none came.
    Q_INVOKABLE QString enter(const QString &name, bool replace)
    {
        QFileDialog *dialog = shown();
        if (!dialog)
            return QStringLiteral("<no file dialog>");
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!field || !buttons)
            return QStringLiteral("<no name field>");
        field->setText(name);
        QString question;
        // The question holds the dialog in a loop of its own until it is
        // answered: the answer comes from a timer.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            question = box->text();
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        answer.start(10);
        QPushButton *accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                                : QDialogButtonBox::Open);
        accept->click();
        return question;
    }

    // The names the dialog lists in the folder it shows.
    Q_INVOKABLE QStringList listed() const
    {
        QStringList names;
        QFileDialog *dialog = shown();
        auto *view = dialog ? dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")) : nullptr;
        if (!view || !view->model())
            return names;
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row)
            names << view->model()->index(row, 0, folder).data().toString();
        return names;
    }

private:
    static QFileDialog *shown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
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
        engine->rootContext()->setContextProperty(QStringLiteral("fileDialogs"), &m_fileDialogs);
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
    QmlFileDialogs m_fileDialogs;
};

} // namespace

TOLVANE_QML_TEST_MAIN(InterfaceSetup, "interface", TOLVANE_QML_TESTS)

#include "tst_interface.moc"
