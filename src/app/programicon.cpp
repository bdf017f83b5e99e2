#include "app/programicon.h"

#include <QGuiApplication>

namespace ProgramIcon {

namespace {

// The icon file among the interface's pictures, and the folder that holds the
// same images as an icon theme's entries ("hicolor/<n>x<n>/apps/wendra.png").
const char kIconFile[] = ":/res/image/Tolvine.ico";
const char kThemeFolder[] = ":/res/image/icons";

} // namespace

QIcon icon()
{
    // An icon file read into a QIcon gives one entry per image it holds.
    return QIcon(QString::fromLatin1(kIconFile));
}

void install()
{
    const QString folder = QString::fromLatin1(kThemeFolder);
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(folder)) {
        paths << folder;
        QIcon::setThemeSearchPaths(paths);
    }
    // Without a desktop's theme (a bare X server) no theme is looked in at
    // all; the base theme, which every theme falls back to, holds ours.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
    QGuiApplication::setWindowIcon(icon());
}

} // namespace ProgramIcon
