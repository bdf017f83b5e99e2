// The choice of the Qt Quick renderer, as a table: the platform, what the
// user has set in the environment, and the OpenGL renderer string that a
// context on that platform reports.
#include "app/quickbackend.h"

#include "common/testsupport.h"

namespace {

// A software renderer string and a hardware one, reused across the rows below.
const QByteArray kLlvmpipe = QByteArrayLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
const QByteArray kIntel = QByteArrayLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");

} // namespace

class TestQuickBackend : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("probed"); // the renderer string was asked for

        const QString software = QStringLiteral("software");
        // The software rows show that the match ignores case and looks anywhere in the string, so
        // "Mesa swrast" and "LLVMPIPE" both count. An empty string, meaning no OpenGL at all, also
        // picks software.
        QTest::newRow("X11, llvmpipe") << "xcb" << QStringList() << kLlvmpipe << software << true;
        QTest::newRow("X11, softpipe") << "xcb" << QStringList() << QByteArray("softpipe") << software << true;
        QTest::newRow("X11, swrast") << "xcb" << QStringList() << QByteArray("Software Rasterizer") << software
                                     << true;
        QTest::newRow("X11, swrast by driver name") << "xcb" << QStringList() << QByteArray("Mesa swrast") << software
                                                    << true;
        QTest::newRow("X11, upper case") << "xcb" << QStringList() << QByteArray("LLVMPIPE") << software << true;
        QTest::newRow("X11, no OpenGL") << "xcb" << QStringList() << QByteArray() << software << true;
        // A hardware or virtual GPU gives an empty result after one probe.
        QTest::newRow("X11, GPU") << "xcb" << QStringList() << kIntel << QString() << true;
        QTest::newRow("X11, virtual GPU") << "xcb" << QStringList() << QByteArray("virgl (AMD Radeon RX 6600)")
                                          << QString() << true;
        // Both Wayland platform names are probed just as X11 is.
        QTest::newRow("Wayland, llvmpipe") << "wayland" << QStringList() << kLlvmpipe << software << true;
        QTest::newRow("Wayland EGL, GPU") << "wayland-egl" << QStringList() << kIntel << QString() << true;
        // A user setting in either variable, the older QMLSCENE_DEVICE name included, gives an
        // empty result without a probe. That holds even for opengl on llvmpipe.
        QTest::newRow("user chose software") << "xcb" << QStringList({"QT_QUICK_BACKEND=software"}) << kLlvmpipe
                                             << QString() << false;
        QTest::newRow("user chose OpenGL on llvmpipe") << "xcb" << QStringList({"QT_QUICK_BACKEND=opengl"})
                                                       << kLlvmpipe << QString() << false;
        QTest::newRow("user chose by the older name") << "xcb" << QStringList({"QMLSCENE_DEVICE=softwarecontext"})
                                                      << kLlvmpipe << QString() << false;
        // An empty value counts as unset, so the probe still runs and llvmpipe picks software.
        QTest::newRow("empty choice is no choice") << "xcb" << QStringList({"QT_QUICK_BACKEND="}) << kLlvmpipe
                                                   << software << true;
        // Other platforms never probe. Eglfs stays empty even on llvmpipe.
        QTest::newRow("offscreen platform") << "offscreen" << QStringList() << QByteArray() << QString() << false;
        QTest::newRow("eglfs platform") << "eglfs" << QStringList() << kLlvmpipe << QString() << false;
        QTest::newRow("vnc platform") << "vnc" << QStringList() << QByteArray() << QString() << false;
    }

    void choice()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, renderer);
        QFETCH(QString, expected);
        QFETCH(bool, probed);

        // The environment starts empty apart from PATH, so the variables of the machine running
        // the test cannot change the result.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        // Each entry is split at its first '='. "QT_QUICK_BACKEND=" therefore inserts the name
        // with an empty value.
        for (const QString &entry : qAsConst(environment))
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        int probes = 0;
        // The probe counts its calls, so the test can check that choose asks for the renderer
        // string exactly once when it probes and never otherwise.
        const QString backend = QuickBackend::choose(platform, env, [&] {
            ++probes;
            return renderer;
        });
        QCOMPARE(backend, expected);
        QCOMPARE(probes, probed ? 1 : 0);
    }
};

TOLVANE_TEST_MAIN(TestQuickBackend)
#include "tst_quickbackend.moc"
