#include "common/dataroot.h"
#include "common/testsupport.h"
#include "qmlregistration/qmlregistration.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "pagesettingscommon/pagesettingscommon.h"
#include "serviceemail/serviceemail.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"
#include "translator/translator.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

namespace {

// What an interface document sees of the module: each creatable type made
// once, each singleton read, enum values of the registered classes, and one
// call through a singleton.
const char kDocument[] = R"(
import QtQml 2.12
import Wendra 1.0

QtObject {
    property QtObject t_GlobalDataDef: GlobalDataDef {}
    property QtObject t_ScheduleTaskData: ScheduleTaskData {}
    property QtObject t_TableModelDevData: TableModelDevData {}
    property QtObject t_TableModelAlarm: TableModelAlarm {}
    property QtObject t_TableModelSelfTest: TableModelSelfTest {}
    property QtObject t_TreeModelShutdown: TreeModelShutdown {}
    property QtObject t_FileDialog: FileDialog {}

    property QtObject s_Translator: Translator
    property QtObject s_Alarm: Alarm
    property QtObject s_Settings: Settings
    property QtObject s_DevComm: DevComm
    property QtObject s_ServiceEMail: ServiceEMail
    property QtObject s_ServiceShutdown: ServiceShutdown
    property QtObject s_PageSettingsCommon: PageSettingsCommon

    property int logDataTab: GlobalDataDef.MainTabLogData
    property int powerOn: ScheduleTaskData.PowerOn
    property int russian: Translator.RU_RU
    property int saveCycle: Settings.getSettings("ups/saveCycle")
}
)";

struct Loaded
{
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    QString errors;
};

Loaded load()
{
    Loaded loaded;
    loaded.engine.reset(new QQmlEngine);
    QQmlComponent component(loaded.engine.get());
    component.setData(kDocument, QUrl(QStringLiteral("file:///registration.qml")));
    loaded.root.reset(component.create());
    loaded.errors = component.errorString();
    return loaded;
}

QObject *objectProperty(QObject *root, const QString &name)
{
    return root->property(name.toLatin1().constData()).value<QObject *>();
}

} // namespace

class TestQmlRegistration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        registerQmlTypes();
    }

    void creatableTypesResolve_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"GlobalDataDef", "ScheduleTaskData", "TableModelDevData", "TableModelAlarm",
                                 "TableModelSelfTest", "TreeModelShutdown", "FileDialog"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    // Every creatable type is made by QML as an object of its own class and
    // goes with the document that declared it.
    void creatableTypesResolve()
    {
        QFETCH(QString, type);
        Loaded loaded = load();
        QVERIFY2(loaded.root, qPrintable(loaded.errors));
        QPointer<QObject> object = objectProperty(loaded.root.get(), QStringLiteral("t_") + type);
        QVERIFY(object);
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), type);
        loaded.root.reset();
        QVERIFY(!object);
    }

    // Each process singleton is the program's own object, which the engine
    // does not own and does not delete; PageSettingsCommon is one object per
    // engine, deleted with it.
    void singletonsAreTheProcessObjects()
    {
        Loaded first = load();
        QVERIFY2(first.root, qPrintable(first.errors));
        // The second engine gets the same objects, whose QML context stays
        // the first engine's while that one lives.
        for (int i = 0; i < 6; ++i)
            QTest::ignoreMessage(QtWarningMsg, "QQmlEngine::setContextForObject(): Object already has a QQmlContext");
        Loaded second = load();
        QVERIFY2(second.root, qPrintable(second.errors));

        const QList<QPair<QString, QObject *>> processObjects = {
            {"Translator", Translator::instance()}, {"Alarm", Alarm::instance()},
            {"Settings", Settings::instance()},     {"DevComm", DevComm::instance()},
            {"ServiceEMail", ServiceEMail::instance()}, {"ServiceShutdown", ServiceShutdown::instance()},
        };
        QList<QPointer<QObject>> kept;
        for (const auto &entry : processObjects) {
            const QString property = QStringLiteral("s_") + entry.first;
            QVERIFY2(objectProperty(first.root.get(), property) == entry.second, qPrintable(entry.first));
            QVERIFY2(objectProperty(second.root.get(), property) == entry.second, qPrintable(entry.first));
            QCOMPARE(QQmlEngine::objectOwnership(entry.second), QQmlEngine::CppOwnership);
            kept << entry.second;
        }

        QPointer<QObject> firstPage = objectProperty(first.root.get(), QStringLiteral("s_PageSettingsCommon"));
        QPointer<QObject> secondPage = objectProperty(second.root.get(), QStringLiteral("s_PageSettingsCommon"));
        QVERIFY(qobject_cast<PageSettingsCommon *>(firstPage));
        QVERIFY(qobject_cast<PageSettingsCommon *>(secondPage));
        QVERIFY(firstPage != secondPage);

        // Garbage collection and the engines' ends leave the process objects alone.
        first.engine->collectGarbage();
        first.root.reset();
        first.engine.reset();
        QVERIFY(!firstPage);
        QVERIFY(secondPage);
        second.root.reset();
        second.engine.reset();
        QVERIFY(!secondPage);
        for (const QPointer<QObject> &object : kept)
            QVERIFY(object);
        QCOMPARE(Settings::instance()->getSettings(Settings::UpsDataSaveCycle).toInt(), 60);

        // A later engine still gets the same, working objects.
        Loaded third = load();
        QVERIFY2(third.root, qPrintable(third.errors));
        QVERIFY(objectProperty(third.root.get(), QStringLiteral("s_Alarm")) == Alarm::instance());
    }

    // Enum values and a call reach QML through the registered classes.
    void enumsAndCallsReachQml()
    {
        Loaded loaded = load();
        QVERIFY2(loaded.root, qPrintable(loaded.errors));
        QCOMPARE(loaded.root->property("logDataTab").toInt(), 4);
        QCOMPARE(loaded.root->property("powerOn").toInt(), 2);
        QCOMPARE(loaded.root->property("russian").toInt(), 3);
        QCOMPARE(loaded.root->property("saveCycle").toInt(), 60);
    }
};

TOLVANE_TEST_MAIN_IMPL(QGuiApplication, TestQmlRegistration)
#include "tst_qmlregistration.moc"
