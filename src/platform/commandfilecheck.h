#pragma once

#include <QString>

// Opens a command file that may be run with this process's privileges: a
// regular file owned by root or by this process's user that neither group nor
// others may write, whose folders up to / are owned by root or by this
// process's user and writable by neither group nor others. A sticky folder
// that others may write (such as /tmp) is accepted only for an entry owned by
// root or by this process's user, which no one else can rename or remove.
// Symbolic links are followed, and the folders that lead to each link are
// judged too.
//
// The path is walked one name at a time on descriptors of the folders already
// judged, and the file is opened once, without following a link, and judged
// on its descriptor: run through that descriptor, the file that runs is the
// file that was judged, whatever its path leads to by then.
namespace CommandFileCheck {

// A read-only, close-on-exec descriptor of the file when it may be run (the
// caller closes it); otherwise -1 with the reason in *reason, naming the
// folder when a folder is at fault.
int openTrusted(const QString &file, QString *reason);

} // namespace CommandFileCheck
