// The UPS control page in a window, with the link manager on the serial line
// of the UPS simulator: each option of the page, sent with its button, puts
// its command on the line (or nothing, where the link refuses it).

#include "devcomm/linkfixture.h"
#include "qmlregistration/qmlregistration.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace {

// The queries the link sends by itself; anything else on the line is a command.
bool isPollQuery(const QByteArray &command)
{
    static const QList<QByteArray> queries = {"Q1", "I", "F", "BT", "BP", "NQU", "A1"};
    return queries.contains(command);
}

QList<QByteArray> userCommands(const QList<QByteArray> &commands)
{
    QList<QByteArray> result;
    for (const QByteArray &command : commands) {
        if (!isPollQuery(command))
            result << command;
    }
    return result;
}

const char kNormal[] = "00001000";
const char kSelfTestRunning[] = "00001100";

} // namespace

class TestQmlControlPage : public QObject
{
    Q_OBJECT

private:
    LinkFixture link;
    std::unique_ptr<QQuickView> view;
    QList<QQmlError> warnings;

    QQuickItem *item(const char *name)
    {
        return view->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }

    QObject *dialog() { return view->rootObject()->findChild<QObject *>(QStringLiteral("msgDialog")); }

    bool click(const char *name)
    {
        QQuickItem *target = item(name);
        if (!target)
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // The UPS in the given state, as the link has read it.
    bool upsState(const char *status)
    {
        if (!link.ups.set({{"status", QString::fromLatin1(status)}, {"effects", false}}) || !link.online())
            return false;
        const int selfTest = QByteArray(status).at(5) == '1' ? 1 : 0;
        return QTest::qWaitFor(
            [&] { return link.dev->devData().value(QStringLiteral("selfTest")).toInt() == selfTest; }, 5000);
    }

    // Sends what the page has chosen and waits for the notice.
    bool pressSure()
    {
        if (!click("btnSure"))
            return false;
        const bool shown = QTest::qWaitFor([this] { return dialog()->property("opened").toBool(); }, 3000)
            && dialog()->property("textMsg").toString() == QLatin1String("Order has been issued!");
        QMetaObject::invokeMethod(dialog(), "close");
        return shown;
    }

    // A command gets no answer, so the next poll would come 1.5 s later; with
    // nothing else on the line the poll step can run now instead.
    void pollNow() { link.dev->onTimerPollingTimeout(); }

private slots:
    void initTestCase()
    {
        QVERIFY(link.setUp());
        registerQmlTypes();
        view.reset(new QQuickView);
        connect(view->engine(), &QQmlEngine::warnings, this,
                [this](const QList<QQmlError> &list) { warnings += list; });
        view->setSource(QUrl(QStringLiteral("qrc:/qml/MainPanelControl.qml")));
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        link.dev->start();
        QVERIFY(link.waitOnline());
    }

    void cleanupTestCase()
    {
        view.reset();
        for (const QQmlError &warning : qAsConst(warnings))
            qWarning("%s", qPrintable(warning.toString()));
        QVERIFY(warnings.isEmpty());
    }

    void optionPutsCommandOnLine_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("expected"); // empty: nothing goes out

        QTest::newRow("buzzer") << "radioBuzzer" << QString() << QString() << QByteArray(kNormal) << QByteArray("Q");
        QTest::newRow("output off in 3") << "radioOutputOff" << "textFieldOffTime" << "3" << QByteArray(kNormal)
                                         << QByteArray("S03R9999");
        QTest::newRow("output off in 0") << "radioOutputOff" << "textFieldOffTime" << "0" << QByteArray(kNormal)
                                         << QByteArray("S.2R9999");
        QTest::newRow("output off, empty field") << "radioOutputOff" << "textFieldOffTime" << "" << QByteArray(kNormal)
                                                 << QByteArray("S.2R9999");
        QTest::newRow("output off cancel") << "radioOutputOffCancel" << QString() << QString() << QByteArray(kNormal)
                                           << QByteArray("C");
        QTest::newRow("self-test 10 s") << "radioST10S" << QString() << QString() << QByteArray(kNormal)
                                        << QByteArray("T");
        QTest::newRow("self-test to EOD") << "radioSTEOD" << QString() << QString() << QByteArray(kNormal)
                                          << QByteArray("TL");
        QTest::newRow("self-test 45 min") << "radioSTCustomize" << "textFieldSTTime" << "45" << QByteArray(kNormal)
                                          << QByteArray("T45");
        QTest::newRow("self-test, empty field") << "radioSTCustomize" << "textFieldSTTime" << ""
                                                << QByteArray(kNormal) << QByteArray();
        QTest::newRow("self-test cancel") << "radioSTCancel" << QString() << QString()
                                          << QByteArray(kSelfTestRunning) << QByteArray("CT");
        QTest::newRow("no option") << QString() << QString() << QString() << QByteArray(kNormal) << QByteArray();
    }

    void optionPutsCommandOnLine()
    {
        QFETCH(QString, radio);
        QFETCH(QString, field);
        QFETCH(QString, number);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, expected);

        QVERIFY(upsState(status.constData()));
        // No option: clear the exclusive group by checking one and unchecking it.
        QQuickItem *any = item("radioBuzzer");
        any->setProperty("checked", true);
        any->setProperty("checked", false);
        if (!radio.isEmpty())
            QVERIFY(item(radio.toLatin1().constData())->setProperty("checked", true));
        if (!field.isEmpty())
            item(field.toLatin1().constData())->setProperty("text", number);

        QVERIFY(link.ups.clearLog());
        QVERIFY(pressSure());
        if (expected.isEmpty()) {
            // A few polls later, still nothing but queries.
            QVERIFY(link.ups.waitForCommands(4, 5000));
            QCOMPARE(userCommands(link.ups.commands()), QList<QByteArray>());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(userCommands(link.ups.commands()), QList<QByteArray>{expected}, 5000);
            pollNow();
        }
    }

    // Each press sends its own toggle.
    void buzzerTwiceSendsTwoToggles()
    {
        QVERIFY(upsState(kNormal));
        QVERIFY(item("radioBuzzer")->setProperty("checked", true));
        QVERIFY(link.ups.clearLog());
        QVERIFY(pressSure());
        QTRY_COMPARE_WITH_TIMEOUT(userCommands(link.ups.commands()), QList<QByteArray>{"Q"}, 5000);
        pollNow();
        QVERIFY(pressSure());
        QTRY_COMPARE_WITH_TIMEOUT(userCommands(link.ups.commands()), (QList<QByteArray>{"Q", "Q"}), 5000);
        pollNow();
    }
};

TOLVANE_TEST_MAIN_IMPL(QApplication, TestQmlControlPage)

#include "tst_qml_controlpage.moc"
