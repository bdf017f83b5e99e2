#include "common/testsupport.h"
#include "globaldatadef/globaldatadef.h"

#include <QMetaEnum>

#ifndef TOLVANE_SERVICE
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml>
#endif

class TestGlobalDataDef : public QObject
{
    Q_OBJECT
private slots:
    void enumOrder();
    void values_data();
    void values();
#ifndef TOLVANE_SERVICE
    void valuesFromQml();
#endif
};

// The pages and the stored data rely on these numbers; one row per value.
void TestGlobalDataDef::values_data()
{
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    const struct {
        const char *enumName;
        const char *key;
        int value;
    } rows[] = {
        {"MainTabType", "MainTabDevice", 0},
        {"MainTabType", "MainTabLogWork", 1},
        {"MainTabType", "MainTabControl", 2},
        {"MainTabType", "MainTabSetting", 3},
        {"MainTabType", "MainTabLogData", 4},
        {"SelfTestType", "SelfTestCancel", 1},
        {"SelfTestType", "SelfTest10S", 2},
        {"SelfTestType", "SelfTestEOD", 3},
        {"SelfTestType", "SelfTestCustom", 4},
        {"MsgDialogType", "MsgDialogNoIcon", 0},
        {"MsgDialogType", "MsgDialogInformation", 1},
        {"MsgDialogType", "MsgDialogQuestion", 2},
        {"MsgDialogType", "MsgDialogWarning", 3},
        {"MsgDialogButtons", "MsgDialogButtonSure", 1},
        {"MsgDialogButtons", "MsgDialogButtonCancel", 2},
        {"ImageButtonTextDirection", "North", 0},
        {"ImageButtonTextDirection", "South", 1},
        {"ImageButtonTextDirection", "East", 2},
        {"ImageButtonTextDirection", "West", 3},
    };
    for (const auto &row : rows)
        QTest::newRow(row.key) << QString::fromLatin1(row.enumName) << QString::fromLatin1(row.key) << row.value;
}

void TestGlobalDataDef::values()
{
    QFETCH(QString, enumName);
    QFETCH(QString, key);
    QFETCH(int, value);
    const QMetaObject &mo = GlobalDataDef::staticMetaObject;
    const int index = mo.indexOfEnumerator(enumName.toLatin1().constData());
    QVERIFY(index >= 0);
    bool ok = false;
    QCOMPARE(mo.enumerator(index).keyToValue(key.toLatin1().constData(), &ok), value);
    QVERIFY(ok);
}

void TestGlobalDataDef::enumOrder()
{
    const QMetaObject &mo = GlobalDataDef::staticMetaObject;
    QStringList names;
    for (int i = mo.enumeratorOffset(); i < mo.enumeratorCount(); ++i) {
        QVERIFY2(!mo.enumerator(i).isFlag(), mo.enumerator(i).name());
        names << QString::fromLatin1(mo.enumerator(i).name());
    }
    QCOMPARE(names, QStringList({"MainTabType", "SelfTestType", "MsgDialogType", "MsgDialogButtons",
                                 "ImageButtonTextDirection"}));
    // Nothing else is exposed: the class is a holder of numbers.
    QCOMPARE(mo.propertyCount(), mo.propertyOffset());
    QCOMPARE(mo.methodCount(), mo.methodOffset());
}

#ifndef TOLVANE_SERVICE
// The pages read the values as GlobalDataDef.<name>.
void TestGlobalDataDef::valuesFromQml()
{
    qmlRegisterType<GlobalDataDef>("Wendra", 1, 0, "GlobalDataDef");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport Wendra 1.0\nQtObject {\n"
                      "  property var values: [GlobalDataDef.MainTabLogData, GlobalDataDef.SelfTestEOD,\n"
                      "    GlobalDataDef.MsgDialogWarning, GlobalDataDef.MsgDialogButtonSure | GlobalDataDef.MsgDialogButtonCancel,\n"
                      "    GlobalDataDef.West]\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("values").toList(), QVariantList({4, 3, 3, 3, 3}));
}
#endif

TOLVANE_TEST_MAIN(TestGlobalDataDef)
#include "tst_globaldatadef.moc"
