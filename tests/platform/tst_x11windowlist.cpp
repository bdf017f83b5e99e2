#include "common/testsupport.h"
#include "common/x11testwindows.h"
#include "common/xvfbserver.h"
#include "platform/x11windowlist.h"

using Props = X11TestWindows::Props;

Q_DECLARE_METATYPE(WindowInfo)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace QTest {
template <>
inline char *toString(const WindowInfo &info)
{
    return qstrdup(qPrintable(QStringLiteral("{\"%1\", \"%2\"}").arg(info.className, info.title.left(80))));
}
} // namespace QTest

namespace {

QVector<WindowInfo> listNow()
{
    X11WindowList list;
    return list.visibleWindows();
}

} // namespace

// The X11 window list, read from a private Xvfb display.
class TestX11WindowList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        qputenv("DISPLAY", m_server.display().toLatin1());
    }
    void init()
    {
        qputenv("DISPLAY", m_server.display().toLatin1());
        QVERIFY(listNow().isEmpty());
    }

    void listsMappedTopLevelWindowsTopmostFirst()
    {
        X11TestWindows x(m_server.display());
        QVERIFY(x.isConnected());
        Props first;
        first.className = "First";
        first.wmName = "one";
        const xcb_window_t parent = x.create(first);
        Props hidden;
        hidden.className = "Hidden";
        hidden.wmName = "not mapped";
        hidden.mapped = false;
        x.create(hidden);
        Props child;
        child.className = "Child";
        child.wmName = "inside one";
        child.parent = parent;
        x.create(child);
        Props second;
        second.className = "Second";
        second.instance = "second-instance";
        second.wmName = "two";
        x.create(second);

        const QVector<WindowInfo> expected{{"Second", "two"}, {"First", "one"}};
        QCOMPARE(listNow(), expected);
    }

    void readsClassAndTitle_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("className");
        QTest::addColumn<QByteArray>("instance");
        QTest::addColumn<std::optional<QString>>("netWmName");
        QTest::addColumn<std::optional<QString>>("wmName");
        QTest::addColumn<WindowInfo>("expected");
        using OptBytes = std::optional<QByteArray>;
        using OptText = std::optional<QString>;
        const QString utf8Title = QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x98\x80");
        QTest::newRow("UTF-8 name preferred") << OptBytes("Editor") << QByteArray("editor") << OptText(utf8Title)
                                              << OptText("plain") << WindowInfo{"Editor", utf8Title};
        QTest::newRow("WM_NAME in Latin-1") << OptBytes("Term") << QByteArray("term") << OptText()
                                            << OptText(QString::fromUtf8("Caf\xc3\xa9")) << WindowInfo{"Term", QString::fromUtf8("Caf\xc3\xa9")};
        QTest::newRow("empty UTF-8 name") << OptBytes("Term") << QByteArray("term") << OptText("")
                                          << OptText("fallback") << WindowInfo{"Term", "fallback"};
        QTest::newRow("no title") << OptBytes("Bare") << QByteArray("bare") << OptText() << OptText()
                                  << WindowInfo{"Bare", ""};
        QTest::newRow("no WM_CLASS") << OptBytes() << QByteArray() << OptText() << OptText("untitled class")
                                     << WindowInfo{"", "untitled class"};
        QTest::newRow("class part missing") << OptBytes("") << QByteArray("only-instance") << OptText()
                                            << OptText("t") << WindowInfo{"only-instance", "t"};
    }
    void readsClassAndTitle()
    {
        QFETCH(std::optional<QByteArray>, className);
        QFETCH(QByteArray, instance);
        QFETCH(std::optional<QString>, netWmName);
        QFETCH(std::optional<QString>, wmName);
        QFETCH(WindowInfo, expected);
        X11TestWindows x(m_server.display());
        Props props;
        props.className = className;
        props.instance = instance;
        props.netWmName = netWmName;
        props.wmName = wmName;
        x.create(props);
        QCOMPARE(listNow(), QVector<WindowInfo>{expected});
    }

    void readsLongTitlesFarEnough()
    {
        X11TestWindows x(m_server.display());
        Props props;
        props.className = QByteArray(300, 'c');
        props.netWmName = QString(20000, QLatin1Char('t'));
        x.create(props);
        const QVector<WindowInfo> windows = listNow();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.at(0).className, QString(300, QLatin1Char('c')));
        QVERIFY(windows.at(0).title.size() >= 1000);
        QVERIFY(windows.at(0).title.size() < 20000);
    }

    void followsAWindowManagersStack()
    {
        X11TestWindows x(m_server.display());
        Props minimised;
        minimised.className = "Managed";
        minimised.wmName = "minimised";
        minimised.mapped = false;
        const xcb_window_t a = x.create(minimised);
        Props front;
        front.className = "Managed";
        front.wmName = "in front";
        const xcb_window_t b = x.create(front);
        Props frame;
        frame.className = "Frame";
        frame.wmName = "not a client";
        x.create(frame);
        x.setClientListStacking({a, b});
        const QVector<WindowInfo> expected{{"Managed", "in front"}, {"Managed", "minimised"}};
        const QVector<WindowInfo> seen = listNow();
        x.setClientListStacking({});
        QCOMPARE(seen, expected);
    }

    void noDisplayGivesAnEmptyList()
    {
        X11TestWindows x(m_server.display());
        Props props;
        props.className = "There";
        props.wmName = "but unseen";
        x.create(props);
        qunsetenv("DISPLAY");
        QTest::ignoreMessage(QtInfoMsg, "No X display: no open windows to list");
        QVERIFY(listNow().isEmpty());
    }

    void defaultInstanceIsX11()
    {
        QVERIFY(dynamic_cast<X11WindowList *>(WindowList::instance()));
    }

private:
    XvfbServer m_server;
};

TOLVANE_TEST_MAIN(TestX11WindowList)
#include "tst_x11windowlist.moc"
