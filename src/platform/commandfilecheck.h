#pragma once

#include <QString>

// Opens a command file that may be run with this process's privileges: a
// regular file owned by root or by this process's user that neither group nor
// others may write, whose folders up to / are owned by root or by this
// process's user and writable by neither group nor others. A sticky folder
// that others may write (such as /tmp) is accepted only for an entry owned by
// root or by this process's user, which no one else can rename or remove.
// Symbolic links are followed, and the folders that lead to each link are
// judged too. A file on a file system whose owners and modes say nothing about
// who chose a file's content (the kernel's views of processes and devices,
// FUSE) is refused whatever its owner.
//
// The path is walked as PathTrust::Walk walks it, trusting root and this
// process's user, and the file is opened once in the folder the walk holds,
// without following a link, and judged on its descriptor. Since no other user
// can change any folder on the way, the path leads to the judged file for as
// long as root and this user leave it so: the file may then be run by its
// path.
namespace CommandFileCheck {

// A read-only, close-on-exec descriptor of the file when it may be run (the
// caller closes it); otherwise -1 with the reason in *reason, naming the
// folder when a folder is at fault.
int openTrusted(const QString &file, QString *reason);

// The name of the file system that descriptor lies on ("procfs", "sysfs",
// "devtmpfs", "FUSE", ...) when its files' owners and modes say nothing about
// who chose their content; empty for a file system that keeps files as their
// owners wrote them.
QString pseudoFileSystem(int descriptor);

} // namespace CommandFileCheck
