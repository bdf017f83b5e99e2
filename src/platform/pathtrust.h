#pragma once

#include <QString>
#include <QVector>

#include <sys/types.h>

// Who can change a file or folder: its owner, and whoever may write a folder
// on the way to it from / (they can rename it away and put another in its
// place). A sticky folder that others may write (such as /tmp) lets them
// rename or remove only their own entries, so it counts for the entry below
// it only through that entry's owner.
namespace PathTrust {

struct Fault
{
    QString path;              // the file or folder at fault; empty: there is none
    QString reason;            // why, in words: "it belongs to the account bob", ...
    bool foreignOwner = false; // it belongs to an account that is not trusted

    bool isFault() const { return !path.isEmpty(); }
};

// The first file or folder, from / down to path (links resolved), that an
// account other than root and those in trusted can change; no fault when
// there is none. The path itself may not be writable by its group or by
// others even in a sticky form.
Fault changeableByOthers(const QString &path, const QVector<uid_t> &trusted = {});

// "the account NAME", or "the account with the id N" for an id without a name.
QString accountText(uid_t uid);

} // namespace PathTrust
