#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// The Qt Quick renderer of the desktop program. Where OpenGL comes only from a
// software rasteriser (Mesa's llvmpipe, softpipe or swrast: no GPU, as on many
// virtual machines and thin clients), Qt Quick's own software renderer draws
// the same pages for a fraction of the processor time. A renderer that the
// user has chosen is kept.
namespace QuickBackend {

// The scene graph backend to ask for ("software"), or an empty string to keep
// Qt's choice. platformName: the platform plugin in use; environment: the
// process environment; glRenderer: the OpenGL renderer string, or an empty
// string when no OpenGL context can be made. glRenderer is called at most once,
// and only where the answer depends on it:
// - QT_QUICK_BACKEND or its older name QMLSCENE_DEVICE set: the user's choice;
// - a platform other than X11 or Wayland (offscreen, eglfs, vnc, ...): the
//   platform's own renderer;
// - otherwise "software" when the renderer string names a software rasteriser
//   or there is no OpenGL at all.
QString choose(const QString &platformName, const QProcessEnvironment &environment,
               const std::function<QByteArray()> &glRenderer);

// The renderer string of an OpenGL context made on the current platform, as
// Qt Quick would make it; empty when none can be made current. Needs the
// application object; the context is gone again on return.
QByteArray openGLRenderer();

// Chooses for this process and asks Qt Quick for it; call before the first
// Qt Quick window exists. Logs the choice.
void apply();

} // namespace QuickBackend
