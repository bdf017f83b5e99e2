/*
 * Tests the X11 window list against a private Xvfb display that the object starts once and keeps
 * for all tests. Most slots create windows with chosen class and title properties through
 * X11TestWindows, then build a fresh X11WindowList and compare its (class, title) entries in
 * order. Other slots call the static fromCompoundText directly on byte strings, or check it
 * against an external reference program fed hex lines on stdin. Before each test, init points
 * DISPLAY back at the server and requires an empty list, so windows a test leaves behind make the
 * next one fail.
 */
#include "common/testsupport.h"
#include "common/x11testwindows.h"
#include "common/xvfbserver.h"
#include "platform/x11windowlist.h"

#include <QProcess>

using Props = X11TestWindows::Props;

// These declarations let WindowInfo and the optional values serve as QTest data columns read back
// with QFETCH.
Q_DECLARE_METATYPE(WindowInfo)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace QTest {
// Makes a failed QCOMPARE print a WindowInfo as its class and title, with the title cut to 80
// characters. qstrdup gives the heap copy that QTest frees after printing.
template <>
inline char *toString(const WindowInfo &info)
{
    return qstrdup(qPrintable(QStringLiteral("{\"%1\", \"%2\"}").arg(info.className, info.title.left(80))));
}
} // namespace QTest

namespace {

// The title of an xterm, in UTF-8: Latin-1 letters and two that are not.
const char *const kXtermTitle = "term two \xc3\xbcn\xc3\xaf""c\xc3\xb8""d\xc3\xa9 \xe2\x80\x94 \xe2\x98\x83";

// A new list on each call, so each look starts from the environment as it is at that moment;
// noDisplayGivesAnEmptyList depends on this after it unsets DISPLAY.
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
    // Started once, because every test shares the one server; DISPLAY is set so that code reading
    // the environment finds it.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        qputenv("DISPLAY", m_server.display().toLatin1());
    }
    // DISPLAY is set again because noDisplayGivesAnEmptyList unsets it, and the empty check keeps
    // a previous test's windows from entering the ordered comparisons.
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
        // The first window's id is kept so that the child is made inside it rather than as a
        // top-level window.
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

        // The hidden window and the child are left out. Second comes before First because X stacks
        // a newly created window above its siblings, and the list gives the topmost first.
        const QVector<WindowInfo> expected{{"Second", "two"}, {"First", "one"}};
        QCOMPARE(listNow(), expected);
    }

    // An empty optional leaves that property off the window, while an empty value sets it empty.
    // The rows show that the class part of WM_CLASS is used and the instance replaces it only when
    // empty, and that a non-empty netWmName wins over wmName.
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
        // Without WM_CLASS, both parts are missing and the class comes out empty.
        QTest::newRow("no WM_CLASS") << OptBytes() << QByteArray() << OptText() << OptText("untitled class")
                                     << WindowInfo{"", "untitled class"};
        QTest::newRow("class part missing") << OptBytes("") << QByteArray("only-instance") << OptText()
                                            << OptText("t") << WindowInfo{"only-instance", "t"};
    }
    // There is one window per row, so the list must hold exactly the expected entry.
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

    // Titles that older X programs (xterm and its kin) set as COMPOUND_TEXT,
    // here by xprop as an X program sets them in a UTF-8 locale: Latin-1 where
    // it reaches, UTF-8 segments for the rest.
    void readsCompoundTextTitles()
    {
        X11TestWindows x(m_server.display());
        Props props;
        props.className = "XTerm";
        props.instance = "xterm";
        const xcb_window_t window = x.create(props);
        const QString title = QString::fromUtf8(kXtermTitle);
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed locale makes xprop's choice of property type independent of the machine running
        // the test.
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("DISPLAY", m_server.display());
        xprop.setProcessEnvironment(env);
        xprop.start("xprop", {"-id", QString::number(window), "-f", "WM_NAME", "8t", "-set", "WM_NAME", title});
        QVERIFY2(xprop.waitForFinished(10000) && xprop.exitCode() == 0,
                 qPrintable(xprop.errorString() + QString::fromLocal8Bit(xprop.readAllStandardError())));
        // Checking the stored type makes sure the compound-text path is really exercised. A title
        // stored in another type could still pass the last comparison without it.
        const QByteArray type = x.propertyType(window, XCB_ATOM_WM_NAME);
        QCOMPARE(type, QByteArray("COMPOUND_TEXT"));
        QCOMPARE(listNow(), QVector<WindowInfo>({{"XTerm", title}}));
    }

    // The expected texts are built from UTF-8 literals, so a failure prints comparable strings.
    void decodesCompoundText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
        QTest::newRow("ASCII") << QByteArray("plain xterm") << text("plain xterm");
        QTest::newRow("Latin-1 and UTF-8 segments")
            << QByteArray("term two \xfcn\xef""c\xf8""d\xe9 \x1b%G\xe2\x80\x94\x1b%@ \x1b%G\xe2\x98\x83\x1b%@")
            << text(kXtermTitle);
        QTest::newRow("Latin-1 again after a UTF-8 segment")
            << QByteArray("\x1b%G\xe2\x98\x83\x1b%@\xfc") << text("\xe2\x98\x83\xc3\xbc");
        QTest::newRow("UTF-8 segment left open") << QByteArray("a\x1b%G\xe2\x98\x83") << text("a\xe2\x98\x83");
        QTest::newRow("ISO 8859-5") << QByteArray("\x1b-L\xbf\xe0\xd8\xd2\xd5\xe2")
                                    << text("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
        QTest::newRow("ISO 8859-7, then Latin-1") << QByteArray("\x1b-F\xe1\xe2 \x1b-A\xe1")
                                                  << text("\xce\xb1\xce\xb2 \xc3\xa1");
        QTest::newRow("GB 2312 in GR") << QByteArray("\x1b$)A\xd6\xd0\xce\xc4") << text("\xe4\xb8\xad\xe6\x96\x87");
        QTest::newRow("JIS X 0208 in GL, then ASCII")
            << QByteArray("\x1b$(B\x46\x7c\x4b\x5c\x1b(B x") << text("\xe6\x97\xa5\xe6\x9c\xac x");
        QTest::newRow("KS C 5601 in GR") << QByteArray("\x1b$)C\xc7\xd1") << text("\xed\x95\x9c");
        QTest::newRow("JIS X 0201") << QByteArray("\x1b(J\\~\x1b)I\xb1") << text("\xc2\xa5\xe2\x80\xbe\xef\xbd\xb1");
        QTest::newRow("UCS-2 segment")
            << QByteArray("a\x1b%/2\x80\x8diso10646-1\x02\x26\x03""b") << text("a\xe2\x98\x83""b");
        QTest::newRow("Big5 segment") << QByteArray("\x1b%/2\x80\x89""big5-0\x02\xa4\xa4") << text("\xe4\xb8\xad");
        QTest::newRow("direction changes") << QByteArray("\x9b\x31]ab\x9b]") << text("ab");
        QTest::newRow("unknown set") << QByteArray("\x1b-~\xa1\xa2!") << text("\xef\xbf\xbd\xef\xbf\xbd!");
        // A sequence cut off at the end is dropped, and the text before it stays.
        QTest::newRow("cut escape sequence") << QByteArray("ab\x1b$") << text("ab");
    }
    void decodesCompoundText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(X11WindowList::fromCompoundText(bytes), expected);
    }

    // Where Xlib reads a text whole, the list reads it the same: every
    // character of the sets both know, in each half they may stand in, every
    // byte between two letters, and texts made to probe the edges.
    void agreesWithXlib()
    {
        // The first loop covers four two-byte sets, each in both halves, with the high bit added
        // for the second: 4 × 94 × 94 × 2 = 70688 texts.
        QVector<QByteArray> texts;
        for (const char final : {'A', 'B', 'C', 'D'}) {
            for (int row = 0x21; row <= 0x7e; ++row) {
                for (int cell = 0x21; cell <= 0x7e; ++cell) {
                    texts << QByteArray("\x1b$(") + final + char(row) + char(cell);
                    texts << QByteArray("\x1b$)") + final + char(row | 0x80) + char(cell | 0x80);
                }
            }
        }
        // Three one-byte sets in both halves give 3 × 94 × 2 = 564 texts.
        for (const char final : {'B', 'J', 'I'}) {
            for (int byte = 0x21; byte <= 0x7e; ++byte) {
                texts << QByteArray("\x1b(") + final + char(byte);
                texts << QByteArray("\x1b)") + final + char(byte | 0x80);
            }
        }
        // The range-for over the QByteArray gives its 15 letters without the terminating NUL; each
        // takes 96 bytes, so 15 × 96 = 1440 texts.
        for (const char final : QByteArray("ABCDFGHLMTVY_bf")) {
            for (int byte = 0xa0; byte <= 0xff; ++byte)
                texts << QByteArray("\x1b-") + final + char(byte);
        }
        // All 256 bytes except ESC, DEL and the 32 bytes 0x80 to 0x9f leave 222 texts between two
        // letters.
        for (int byte = 0; byte <= 0xff; ++byte) {
            if (byte != 0x1b && byte != 0x7f && (byte < 0x80 || byte > 0x9f))
                texts << QByteArray("a") + char(byte) + "b";
        }
        // The length 11 keeps the NUL byte and what follows it; a QByteArray built from the bare C
        // string would stop at the NUL.
        texts << QByteArray("a\x1b%Gb\0c\x1b%@d", 11) << QByteArray("\x1b%Gx\x1b(Jy\\\x1b%@\\")
              << QByteArray("\x1b%Gx\xff\xc3\x1b%@z") << QByteArray("\x1b%G\xe2\x98\x83") << QByteArray("a\x1b%@b")
              << QByteArray("\x9b\x31]ab\x9b]") << QByteArray("a\x9b\x32]b") << QByteArray("\x1b%/1\x80\x89""big5-0\x02\xa4\xa4")
              << QByteArray("a\x1b%/2\x80\x8diso10646-1\x02\x26\x03""b") << QByteArray("\x1b$)A\xd6\xd0\x1b(J\\\x1b)I\xb1 \xce\xc4")
              << QByteArray("\x1b-L\xbf \x1b-A\xbf") << QByteArray("\x1b$(B\x46\x7c\x4b") << QByteArray("\x1b$)C\xc7")
              << QByteArray("\x1b$(A\x21\x24\x30\x21\x21\x2a\x30\x22");

        // The reference program reads one hex text per line and writes one answer line for each: a
        // status, a space, then the decoded bytes in hex.
        QProcess xlib;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_server.display());
        xlib.setProcessEnvironment(env);
        xlib.start(QStringLiteral(COMPOUND_TEXT_REFERENCE), QStringList());
        QVERIFY2(xlib.waitForStarted(5000), qPrintable(xlib.errorString()));
        for (const QByteArray &text : qAsConst(texts))
            xlib.write(text.toHex() + '\n');
        // Closing stdin tells the program the input has ended. The long wait allows for the
        // roughly 73000 texts.
        xlib.closeWriteChannel();
        QVERIFY(xlib.waitForFinished(60000));
        QVERIFY2(xlib.exitCode() == 0, xlib.readAllStandardError().constData());
        const QList<QByteArray> answers = xlib.readAllStandardOutput().split('\n');
        // The output ends with a newline, so the split gives one empty piece beyond the answers.
        QCOMPARE(answers.size(), texts.size() + 1);

        QStringList differences;
        for (int i = 0; i < texts.size(); ++i) {
            const QList<QByteArray> answer = answers.at(i).split(' ');
            if (answer.value(0) != "0")
                continue; // Xlib could not read all of it
            // Xlib gives the strings between NUL bytes as a list.
            const QByteArray expected = QByteArray::fromHex(answer.value(1));
            // The comparison is made on UTF-8 bytes because the reference answers in bytes.
            const QByteArray seen = X11WindowList::fromCompoundText(texts.at(i)).toUtf8();
            if (seen != expected)
                differences << QStringLiteral("%1: Xlib %2, here %3")
                                   .arg(QString::fromLatin1(texts.at(i).toHex(' ')),
                                        QString::fromLatin1(expected.toHex(' ')), QString::fromLatin1(seen.toHex(' ')));
        }
        // All the differences are collected first, so a single run reports every text that
        // disagrees rather than only the first.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // Escape sequences, whole, cut short or stray, and C1 bytes leave no
    // control character of theirs in the text (Xlib passes some through).
    void leavesNoControlsOfSequences_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ESC at the end") << QByteArray("ab\x1b") << QStringLiteral("ab");
        QTest::newRow("cut designation") << QByteArray("ab\x1b$(") << QStringLiteral("ab");
        QTest::newRow("ESC in a UTF-8 segment") << QByteArray("\x1b%Gx\x1b\xc3\xbc\x1b%@z") << QStringLiteral("x\u00fcz");
        QTest::newRow("ESC before a control") << QByteArray("a\x1b\nb") << QStringLiteral("a\nb");
        QTest::newRow("ESC ESC") << QByteArray("\x1b\x1b(Jx") << QStringLiteral("x");
        QTest::newRow("ESC DEL") << QByteArray("a\x1b\x7f") << QStringLiteral("a");
        QTest::newRow("C1 bytes") << QByteArray("a\x80\x85\x9f""b") << QStringLiteral("ab");
        QTest::newRow("CSI at the end") << QByteArray("a\x9b") << QStringLiteral("a");
        // An extended segment that stops before its end leaves a single replacement character in
        // place of the rest.
        QTest::newRow("extended segment cut short") << QByteArray("a\x1b%/1\x80\x90xy") << QStringLiteral("a\ufffd");
        QTest::newRow("unknown named encoding") << QByteArray("\x1b%/1\x80\x85x\x02""ab") << QStringLiteral("\ufffd");
    }
    void leavesNoControlsOfSequences()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(X11WindowList::fromCompoundText(bytes), expected);
    }

    // A 300-character class must come back whole, while a 20000-character title may be cut, but
    // only beyond its first 1000 characters.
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

    // Given a window manager's stack, the list follows the stack rather than the X tree. The
    // frame, though mapped, is left out, and the unmapped minimised window is kept. The stack's
    // last window comes first.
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
        // The stack is cleared before the comparison, which returns on failure, so it never stays
        // set for the tests that follow.
        x.setClientListStacking({});
        QCOMPARE(seen, expected);
    }

    // A window exists, but with DISPLAY unset the list must be empty. ignoreMessage also makes the
    // test fail if the info message is not logged.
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

    // Checks that the shared instance is the X11 list.
    void defaultInstanceIsX11()
    {
        QVERIFY(dynamic_cast<X11WindowList *>(WindowList::instance()));
    }

private:
    XvfbServer m_server;
};

TOLVANE_TEST_MAIN(TestX11WindowList)
#include "tst_x11windowlist.moc"
