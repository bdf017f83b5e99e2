#include "platform/commandfilecheck.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
const int MaxLinks = 40;

bool isTrustedOwner(uid_t owner)
{
    return owner == 0 || owner == geteuid();
}

QString ownerText(uid_t owner)
{
    return QStringLiteral("user %1, neither root nor this service's user").arg(owner);
}

// The judged folders from / down to the one the walk stands in, each held
// open, so that a name is always looked up in a folder already judged.
class FolderChain
{
public:
    FolderChain() = default;
    ~FolderChain()
    {
        for (const Folder &folder : folders)
            ::close(folder.fd);
    }
    FolderChain(const FolderChain &) = delete;
    FolderChain &operator=(const FolderChain &) = delete;

    // Back to / alone, judging it on the first call.
    bool toRoot(QString *reason)
    {
        while (folders.size() > 1)
            up();
        return !folders.empty() || enter(AT_FDCWD, "/", QStringLiteral("/"), reason);
    }

    // To the folder above (/ stays /).
    void up()
    {
        if (folders.size() > 1) {
            ::close(folders.back().fd);
            folders.pop_back();
        }
    }

    // Into the subfolder name of the current folder, judging it.
    bool down(const QByteArray &name, QString *reason)
    {
        return enter(fd(), name, pathOf(name), reason);
    }

    int fd() const { return folders.back().fd; }
    // Whether users other than root and this one may add to and remove from
    // the current folder (only a sticky one gets that far).
    bool isShared() const { return folders.back().shared; }
    QString pathOf(const QByteArray &name) const
    {
        const QString &here = folders.back().path;
        return (here.endsWith(QLatin1Char('/')) ? here : here + QLatin1Char('/')) + QFile::decodeName(name);
    }
    QString path() const { return folders.back().path; }

private:
    struct Folder
    {
        int fd;
        QString path;
        bool shared;
    };

    bool enter(int parent, const QByteArray &name, const QString &path, QString *reason)
    {
        const int fd = ::openat(parent, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            *reason = QStringLiteral("the folder \"%1\" cannot be opened: %2").arg(path, qt_error_string(errno));
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (!isTrustedOwner(status.st_uid))
            *reason = QStringLiteral("the folder \"%1\" belongs to %2").arg(path, ownerText(status.st_uid));
        else if (othersWrite && !(status.st_mode & S_ISVTX))
            *reason = QStringLiteral("the folder \"%1\" may be changed by its group or other users").arg(path);
        if (!reason->isEmpty()) {
            ::close(fd);
            return false;
        }
        folders.push_back({fd, path, othersWrite});
        return true;
    }

    std::vector<Folder> folders;
};

QByteArray readLink(int folder, const QByteArray &name)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return QByteArray();
    target.truncate(int(length));
    return target;
}

// Why the opened file may not be run, or an empty text.
QString fileProblem(const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    if (!isTrustedOwner(status.st_uid))
        return QStringLiteral("it belongs to ") + ownerText(status.st_uid);
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("its group or other users may change it");
    return QString();
}

} // namespace

namespace CommandFileCheck {

int openTrusted(const QString &file, QString *reason)
{
    reason->clear();
    if (file.isEmpty()) {
        *reason = QStringLiteral("no file is set");
        return -1;
    }
    FolderChain chain;
    if (!chain.toRoot(reason))
        return -1;

    QByteArrayList names = QFile::encodeName(QFileInfo(file).absoluteFilePath()).split('/');
    int links = 0;
    while (!names.isEmpty()) {
        const QByteArray name = names.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            chain.up();
            continue;
        }
        struct stat entry;
        if (::fstatat(chain.fd(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            *reason = qt_error_string(errno);
            return -1;
        }
        // Others may add to a sticky folder, but only an entry's owner can
        // rename or remove it.
        if (chain.isShared() && !isTrustedOwner(entry.st_uid)) {
            *reason = QStringLiteral("\"%1\" in the folder \"%2\", which others may write, belongs to %3")
                          .arg(chain.pathOf(name), chain.path(), ownerText(entry.st_uid));
            return -1;
        }
        if (S_ISLNK(entry.st_mode)) {
            const QByteArray target = readLink(chain.fd(), name);
            if (++links > MaxLinks || target.isEmpty()) {
                *reason = qt_error_string(target.isEmpty() ? errno : ELOOP);
                return -1;
            }
            if (target.startsWith('/') && !chain.toRoot(reason))
                return -1;
            names = target.split('/') + names;
            continue;
        }
        if (S_ISDIR(entry.st_mode)) {
            if (!chain.down(name, reason))
                return -1;
            continue;
        }
        if (!names.isEmpty()) {
            *reason = qt_error_string(ENOTDIR);
            return -1;
        }
        *reason = fileProblem(entry);
        if (!reason->isEmpty())
            return -1;
        const int fd = ::openat(chain.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            *reason = qt_error_string(errno);
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        *reason = fileProblem(status);
        if (!reason->isEmpty()) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    *reason = QStringLiteral("it is not a regular file");
    return -1;
}

} // namespace CommandFileCheck
