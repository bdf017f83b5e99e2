#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// Who can change a file or folder: its owner, and whoever may write a folder
// on the way to it from / (they can rename it away and put another in its
// place). A sticky folder that others may write (such as /tmp) lets them
// rename or remove only their own entries, so it counts for the entry below
// it only through that entry's owner. Links are followed, and the folders
// that lead to each link are judged too.
namespace PathTrust {

struct Fault
{
    QString path;              // the file or folder at fault; empty: there is none
    QString reason;            // why, in words: "it belongs to the account bob", ...
    bool foreignOwner = false; // it belongs to an account that is not trusted

    bool isFault() const { return !path.isEmpty(); }
};

// The first file or folder, from / down to path, that an account other than
// root and those in trusted can change; no fault when there is none. The path
// itself may not be writable by its group or by others even in a sticky form.
Fault changeableByOthers(const QString &path, const QVector<uid_t> &trusted = {});

// The walk behind changeableByOthers(), for a caller that opens what it ends
// at. The path is walked one name at a time on descriptors of the folders
// already judged, each held open, so that a name is always looked up in a
// folder that no untrusted account can change; a link starts the walk again
// from / or from the folder it lies in. Root is always trusted.
class Walk
{
public:
    enum class Problem {
        None,
        FolderUnopened, // a folder on the way cannot be opened (error())
        FolderOwner,    // a folder on the way belongs to owner()
        FolderWritable, // a folder on the way may be written by its group or others, and is not sticky
        SharedEntry,    // the entry at path(), in the folder sharedFolder() that others may
                        // write, belongs to owner()
        Failed,         // error(): no such entry, a link that cannot be read, too many links, a
                        // file where a folder belongs
    };

    explicit Walk(const QVector<uid_t> &trusted);
    ~Walk();
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Walks to the last entry of path (an absolute path): true when it is
    // reached, through every folder and link on the way, and each folder is
    // judged. A folder there is entered and judged too: name() is empty and
    // folder() is that folder. Anything else is left to the caller to judge,
    // as name() in folder(). false with problem() and path() when the walk
    // stops on the way.
    bool walkTo(const QString &path);

    bool isTrusted(uid_t owner) const;

    // Where the walk ended: the folder reached (held open until the walk is
    // destroyed), its path, and whether accounts other than the trusted ones
    // may add to it and remove their own entries from it (a sticky folder).
    int folder() const;
    QString folderPath() const;
    bool isShared() const;
    // The last entry, when it is no folder: its name in folder(), its path and
    // its status (not followed).
    QByteArray name() const { return m_name; }
    QString entryPath() const;
    const struct stat &entry() const { return m_entry; }

    // Why the walk stopped: what, where, whose, which error.
    Problem problem() const { return m_problem; }
    QString path() const { return m_path; }
    QString sharedFolder() const { return m_sharedFolder; }
    uid_t owner() const { return m_owner; }
    int error() const { return m_error; }
    // Why the walk stopped, in words that name the folder or entry at fault.
    QString problemText() const;

    // "user N, neither root nor this service's user".
    static QString ownerText(uid_t owner);

private:
    struct Folder
    {
        int fd;
        QString path;
        bool shared;
    };

    bool toRoot();
    void up();
    bool enter(int parent, const QByteArray &name, const QString &path);
    QString pathOf(const QByteArray &name) const;
    bool stop(Problem problem, const QString &path, int error = 0, uid_t owner = 0);

    QVector<uid_t> m_trusted;
    std::vector<Folder> m_folders;
    QByteArray m_name;
    struct stat m_entry = {};
    Problem m_problem = Problem::None;
    QString m_path;
    QString m_sharedFolder;
    uid_t m_owner = 0;
    int m_error = 0;
};

} // namespace PathTrust
