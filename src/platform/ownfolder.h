#pragma once

#include <QString>

// Folders of this process's account that no other account can make, swap,
// change or fill: the places for a lock or a socket that another account must
// neither take nor pose as.
namespace OwnFolder {

// Whether path is such a folder: a folder itself (not a link to one), owned by
// this process's effective user, that neither its group nor others may write;
// otherwise false with the reason.
bool isOwn(const QString &path, QString *problem);

// Makes the folder path (one level, mode 0700) unless there is one, and judges
// what is there as isOwn() does, without following a link. An own folder that
// others may read or write is then made the account's alone.
bool make(const QString &path, QString *problem);

// Opens (making it when missing) the file path in such a folder as a regular
// file of the account's own, for reading and writing: anything else found
// under its name (a link, a folder, a file of another account) is removed,
// never followed. The descriptor (close-on-exec), or -1 with the reason.
int openOwnFile(const QString &path, QString *problem);

// A lock that one process of the account holds at a time: an flock on a file
// of the account's own in such a folder, opened as openOwnFile() opens it.
// The kernel lets it go when the process ends, however it ends, so a lock
// left by a process that died is simply taken over. Held until the object
// goes.
class Lock
{
public:
    enum class Result { Taken, Held, Failed };

    Lock() = default;
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    // Takes the lock at path, once: Held when another process holds it,
    // Failed with the reason when it cannot be had.
    Result take(const QString &path, QString *problem);

private:
    int m_fd = -1;
};

} // namespace OwnFolder
