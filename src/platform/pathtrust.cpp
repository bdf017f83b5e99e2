/*
 * Decides who besides root and the trusted accounts can change a path by walking it from / one
 * name at a time on folder descriptors held open, judging each folder's owner and write bits on
 * entry. Links are followed by putting their target's names in front of those still to walk. Walk
 * keeps the open folders as a stack that toRoot(), up() and enter() move along, while walkTo()
 * drives them and stop() records why it ended. changeableByOthers() turns that end into a Fault
 * worded for people.
 */
#include "platform/pathtrust.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
const int MaxLinks = 40;

QByteArray readLink(int folder, const QByteArray &name)
{
    // A target that fills the whole buffer may be cut short, so it is returned as empty, the same
    // as a link that cannot be read.
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return QByteArray();
    target.truncate(int(length));
    return target;
}

// "it belongs to the account NAME", or "... with the id N" for an id without
// a name. The reasons are told to people, in the language installed if any
// (the desktop program shows them when it does not run as root).
QString foreignOwnerText(uid_t uid)
{
    // getpwuid() gives null for an id with no account entry, which takes the numeric wording
    // below.
    if (const passwd *entry = ::getpwuid(uid))
        return QCoreApplication::translate("PathTrust", "it belongs to the account %1")
            .arg(QString::fromLocal8Bit(entry->pw_name));
    return QCoreApplication::translate("PathTrust", "it belongs to the account with the id %1").arg(uid);
}

} // namespace

namespace PathTrust {

Walk::Walk(const QVector<uid_t> &trusted)
    : m_trusted(trusted)
{
}

Walk::~Walk()
{
    for (const Folder &folder : m_folders)
        ::close(folder.fd);
}

bool Walk::isTrusted(uid_t owner) const
{
    // Root always counts as trusted, whatever m_trusted holds.
    return owner == 0 || m_trusted.contains(owner);
}

// These accessors read the top of the folder stack, so they need a successful toRoot() first;
// walkTo() always calls it before using them.
int Walk::folder() const { return m_folders.back().fd; }
QString Walk::folderPath() const { return m_folders.back().path; }
bool Walk::isShared() const { return m_folders.back().shared; }
QString Walk::entryPath() const { return pathOf(m_name); }

QString Walk::pathOf(const QByteArray &name) const
{
    const QString &here = m_folders.back().path;
    // "/" already ends in a slash, so "etc" becomes "/etc", while "/etc" and "passwd" become
    // "/etc/passwd".
    return (here.endsWith(QLatin1Char('/')) ? here : here + QLatin1Char('/')) + QFile::decodeName(name);
}

bool Walk::stop(Problem problem, const QString &path, int error, uid_t owner)
{
    // Returns false so a caller can end its own work with a plain "return stop(...)".
    m_problem = problem;
    m_path = path;
    m_error = error;
    m_owner = owner;
    return false;
}

// Back to / alone, judging it on the first call.
bool Walk::toRoot()
{
    while (m_folders.size() > 1)
        up();
    // Only the first call opens / (a path starting at / ignores AT_FDCWD); later calls reuse the
    // descriptor kept at the bottom of the stack.
    return !m_folders.empty() || enter(AT_FDCWD, "/", QStringLiteral("/"));
}

// To the folder above (/ stays /).
void Walk::up()
{
    // The bottom entry is never popped, so ".." at / stays at /, as the kernel treats it.
    if (m_folders.size() > 1) {
        ::close(m_folders.back().fd);
        m_folders.pop_back();
    }
}

// Into the folder name of parent, judging it.
bool Walk::enter(int parent, const QByteArray &name, const QString &path)
{
    // O_NOFOLLOW makes a link under this name fail instead of being entered as a folder; O_PATH is
    // enough for the fstat and the *at() lookups made through it.
    const int fd = ::openat(parent, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return stop(Problem::FolderUnopened, path, error);
    }
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // Write access for group or others passes only on a sticky folder, which is pushed as shared
    // so that walkTo() judges each entry in it by its owner.
    if (!isTrusted(status.st_uid) || (othersWrite && !(status.st_mode & S_ISVTX))) {
        ::close(fd);
        // An untrusted owner is reported before any write bits.
        return isTrusted(status.st_uid) ? stop(Problem::FolderWritable, path)
                                        : stop(Problem::FolderOwner, path, 0, status.st_uid);
    }
    m_folders.push_back({fd, path, othersWrite});
    return true;
}

QString Walk::ownerText(uid_t owner)
{
    return QStringLiteral("user %1, neither root nor this service's user").arg(owner);
}

QString Walk::problemText() const
{
    switch (m_problem) {
    case Problem::FolderUnopened:
        return QStringLiteral("the folder \"%1\" cannot be opened: %2").arg(m_path, qt_error_string(m_error));
    case Problem::FolderOwner:
        return QStringLiteral("the folder \"%1\" belongs to %2").arg(m_path, ownerText(m_owner));
    case Problem::FolderWritable:
        return QStringLiteral("the folder \"%1\" may be changed by its group or other users").arg(m_path);
    case Problem::SharedEntry:
        return QStringLiteral("\"%1\" in the folder \"%2\", which others may write, belongs to %3")
            .arg(m_path, m_sharedFolder, ownerText(m_owner));
    case Problem::Failed:
    case Problem::None:
        break;
    }
    return qt_error_string(m_error);
}

bool Walk::walkTo(const QString &path)
{
    // Cleared first so that a walk ending on a folder leaves name() empty.
    m_name.clear();
    if (!toRoot())
        return false;
    // An absolute path splits into an empty first name, which is skipped like ".".
    QByteArrayList names = QFile::encodeName(path).split('/');
    int links = 0;
    while (!names.isEmpty()) {
        const QByteArray name = names.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            up();
            continue;
        }
        struct stat entry;
        if (::fstatat(folder(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return stop(Problem::Failed, pathOf(name), errno);
        // Others may add to a sticky folder, but only an entry's owner can
        // rename or remove it.
        if (isShared() && !isTrusted(entry.st_uid)) {
            m_sharedFolder = folderPath();
            return stop(Problem::SharedEntry, pathOf(name), 0, entry.st_uid);
        }
        if (S_ISLNK(entry.st_mode)) {
            const QByteArray target = readLink(folder(), name);
            // The count covers the whole walk, so the 41st link fails with ELOOP.
            if (++links > MaxLinks || target.isEmpty())
                return stop(Problem::Failed, pathOf(name), target.isEmpty() ? errno : ELOOP);
            if (target.startsWith('/') && !toRoot())
                return false;
            // For example, "/a/l/b" with l leading to "x/y" goes on with x, y and b inside /a; an
            // absolute target has already gone back to /.
            names = target.split('/') + names;
            continue;
        }
        if (S_ISDIR(entry.st_mode)) {
            if (!enter(folder(), name, pathOf(name)))
                return false;
            continue;
        }
        // A file with names still after it gives ENOTDIR.
        if (!names.isEmpty())
            return stop(Problem::Failed, pathOf(name), ENOTDIR);
        m_name = name;
        m_entry = entry;
        return true;
    }
    return true;
}

Fault changeableByOthers(const QString &path, const QVector<uid_t> &trusted)
{
    const QString others = QCoreApplication::translate("PathTrust", "its group or other accounts may change it");
    Walk walk(trusted);
    // Made absolute against the working folder, because walkTo() always starts from /.
    if (!walk.walkTo(QFileInfo(path).absoluteFilePath())) {
        switch (walk.problem()) {
        case Walk::Problem::FolderOwner:
        case Walk::Problem::SharedEntry:
            return {walk.path(), foreignOwnerText(walk.owner()), true};
        case Walk::Problem::FolderWritable:
            return {walk.path(), others};
        default:
            return {walk.path(), qt_error_string(walk.error())};
        }
    }
    // A folder at the end was judged on the way, but may not be shared either.
    if (walk.name().isEmpty())
        return walk.isShared() ? Fault{walk.folderPath(), others} : Fault{};
    const struct stat &entry = walk.entry();
    if (!walk.isTrusted(entry.st_uid))
        return {walk.entryPath(), foreignOwnerText(entry.st_uid), true};
    // Group or other write access on the entry itself is a fault, sticky bit or not.
    if (entry.st_mode & (S_IWGRP | S_IWOTH))
        return {walk.entryPath(), others};
    return {};
}

} // namespace PathTrust
