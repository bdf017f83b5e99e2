#pragma once

#include <QIcon>

// The program's icon: the six images of the interface's icon file, for every
// window of the program (the window manager's and the task bar's icon) and,
// through the icon theme's search path, for the tray icon, which takes it by
// name.
namespace ProgramIcon {

// The icon with every size its file holds.
QIcon icon();

// Makes the icon the default of every window and finds the interface's icon
// theme entries by name. Needs the application object.
void install();

} // namespace ProgramIcon
