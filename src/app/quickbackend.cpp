/*
 * Chooses Qt Quick's software scene graph when OpenGL comes only from a software rasteriser or is
 * missing. choose takes the platform, the environment and a renderer callback, so it needs no live
 * context of its own. apply passes a lambda that calls openGLRenderer and keeps the string for the
 * log line.
 */
#include "app/quickbackend.h"

#include "log/logcategories.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace QuickBackend {

namespace {

const char kSoftware[] = "software";

bool isSoftwareRasteriser(const QByteArray &renderer)
{
    // Mesa's renderer strings: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // and "Software Rasterizer" for the classic swrast.
    const QByteArray name = renderer.toLower();
    // A substring match on the lowercased name, so "llvmpipe (LLVM 15.0.6, 256 bits)" matches; the
    // entries are lowercase for that reason.
    for (const char *rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.contains(rasteriser))
            return true;
    }
    return false;
}

} // namespace

QString choose(const QString &platformName, const QProcessEnvironment &environment,
               const std::function<QByteArray()> &glRenderer)
{
    // The user's choice and the platform are checked before glRenderer, so in those cases no
    // OpenGL context is made.
    if (!environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !environment.value(QStringLiteral("QMLSCENE_DEVICE")).isEmpty())
        return QString();
    if (platformName != QLatin1String("xcb") && !platformName.startsWith(QLatin1String("wayland")))
        return QString();
    const QByteArray renderer = glRenderer();
    // An empty string means no context could be made current, and that also picks software.
    if (renderer.isEmpty() || isSoftwareRasteriser(renderer))
        return QString::fromLatin1(kSoftware);
    return QString();
}

QByteArray openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QByteArray();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return QByteArray();
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // A null from glGetString becomes an empty string, which choose treats as no OpenGL.
    const QByteArray result(renderer ? renderer : "");
    context.doneCurrent();
    return result;
}

void apply()
{
    QByteArray renderer;
    const QString backend = choose(QGuiApplication::platformName(), QProcessEnvironment::systemEnvironment(),
                                   [&renderer] {
                                       renderer = openGLRenderer();
                                       return renderer;
                                   });
    if (backend.isEmpty())
        return;
    QQuickWindow::setSceneGraphBackend(backend);
    const QByteArray reason = renderer.isEmpty() ? QByteArrayLiteral("no OpenGL") : "OpenGL from " + renderer;
    qCInfo(lcApp, "Qt Quick renderer: %s (%s)", qPrintable(backend), reason.constData());
}

} // namespace QuickBackend
