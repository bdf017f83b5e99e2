#include "common/dataroot.h"
#include "common/testsupport.h"
#include "driver/megatec/megatec.h"
#include "globaldatadef/globaldatadef.h"
#include "qmlregistration/qmlregistration.h"

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>

#include <algorithm>

namespace {

// The value of GlobalDataDef.<key> as a page reads it, through the module the
// program registers.
int qmlValue(const QString &key)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.12\nimport Wendra 1.0\nQtObject { property int value: GlobalDataDef."
                          + key.toLatin1() + " }\n",
                      QUrl(QStringLiteral("file:///value.qml")));
    QScopedPointer<QObject> object(component.create());
    if (!object)
        qWarning("%s", qPrintable(component.errorString()));
    return object ? object->property("value").toInt() : -1000;
}

QMetaEnum globalEnum(const char *name)
{
    const QMetaObject &mo = GlobalDataDef::staticMetaObject;
    return mo.enumerator(mo.indexOfEnumerator(name));
}

} // namespace

// The pages pass these numbers to the program's objects as plain integers:
// what a page means by one must be what the object that takes it reads.
class TestGlobalDataDef : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        registerQmlTypes();
    }

    // The control page's self-test buttons call DevComm.setSelfTest with a
    // GlobalDataDef.SelfTestType, which the serial driver reads as its own
    // command ids. Every type the pages have is in the table.
    void selfTestTypesReachTheDriver_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QByteArray>("sent");
        const QMetaEnum types = globalEnum("SelfTestType");
        const struct {
            const char *key;
            bool running;
            int minutes;
            const char *sent;
        } rows[] = {
            {"SelfTestCancel", true, 0, "CT\r"},
            {"SelfTest10S", false, 0, "T\r"},
            {"SelfTestEOD", false, 0, "TL\r"},
            {"SelfTestCustom", false, 45, "T45\r"},
        };
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto row = std::find_if(std::begin(rows), std::end(rows),
                                          [&](const auto &r) { return qstrcmp(r.key, types.key(i)) == 0; });
            QVERIFY2(row != std::end(rows), types.key(i));
            QTest::newRow(row->key) << row->running << row->minutes << QByteArray(row->sent);
        }
    }
    void selfTestTypesReachTheDriver()
    {
        QFETCH(bool, running);
        QFETCH(int, minutes);
        QFETCH(QByteArray, sent);
        const int type = qmlValue(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(type, globalEnum("SelfTestType").keyToValue(QTest::currentDataTag()));

        Megatec m;
        if (running)
            m.updateStatus(Megatec::StatusSelfTest);
        m.setSelfTest(type, minutes);
        QCOMPARE(m.nextCommand(), sent);
    }

    // The message dialog's buttons are combined with | and tested with &: each
    // is a bit of its own. The footer walks the pages from MainTabDevice to
    // MainTabLogData, which are the indices of the central panel's pages.
    void valuesAsThePagesCombineThem()
    {
        const QMetaEnum buttons = globalEnum("MsgDialogButtons");
        int seen = 0;
        for (int i = 0; i < buttons.keyCount(); ++i) {
            const int bit = qmlValue(QString::fromLatin1(buttons.key(i)));
            QVERIFY2(bit > 0 && (bit & (bit - 1)) == 0 && (seen & bit) == 0, buttons.key(i));
            seen |= bit;
        }

        const QMetaEnum tabs = globalEnum("MainTabType");
        QCOMPARE(qmlValue(QStringLiteral("MainTabDevice")), 0);
        QCOMPARE(qmlValue(QStringLiteral("MainTabLogData")), tabs.keyCount() - 1);
        QList<int> pages;
        for (int i = 0; i < tabs.keyCount(); ++i)
            pages << qmlValue(QString::fromLatin1(tabs.key(i)));
        std::sort(pages.begin(), pages.end());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages.at(i), i);
    }
};

TOLVANE_TEST_MAIN(TestGlobalDataDef)
#include "tst_globaldatadef.moc"
