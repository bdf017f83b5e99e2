#pragma once

#include <QString>

// Whether a command file may be run with this process's privileges: a regular
// file owned by root or by this process's user that neither group nor others
// may write. The check follows symbolic links and judges the file itself.
namespace CommandFileCheck {

// True when the file may be run; otherwise false with the reason in *reason.
bool isTrusted(const QString &file, QString *reason);

} // namespace CommandFileCheck
