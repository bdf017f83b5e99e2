#include "platform/commandfilecheck.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
const int MaxLinks = 40;

// File systems whose files show an owner and a mode that say nothing about who
// chose their content: the kernel's views of processes, devices and its own
// settings (a root process's /proc/<pid>/cmdline holds whatever its starter
// wrote), and file systems that a user's own process serves (FUSE reports
// whatever owner it likes).
struct PseudoFileSystem
{
    __fsword_t magic;
    const char *name;
};
const PseudoFileSystem PseudoFileSystems[] = {
    {PROC_SUPER_MAGIC, "procfs"},
    {SYSFS_MAGIC, "sysfs"},
    {FUSE_SUPER_MAGIC, "FUSE"},
    {0x65735543, "fusectl"},
    {DEBUGFS_MAGIC, "debugfs"},
    {TRACEFS_MAGIC, "tracefs"},
    {SECURITYFS_MAGIC, "securityfs"},
    {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"},
    {BPF_FS_MAGIC, "bpf"},
    {0x62656570, "configfs"},
    {PSTOREFS_MAGIC, "pstore"},
    {EFIVARFS_MAGIC, "efivarfs"},
    {DEVPTS_SUPER_MAGIC, "devpts"},
    {0x19800202, "mqueue"},
    {BINFMTFS_MAGIC, "binfmt_misc"},
    {SELINUX_MAGIC, "selinuxfs"},
    {SMACK_MAGIC, "smackfs"},
    {NSFS_MAGIC, "nsfs"},
    {RDTGROUP_SUPER_MAGIC, "resctrl"},
    {AUTOFS_SUPER_MAGIC, "autofs"},
    {0x67596969, "rpc_pipefs"},
    {USBDEVICE_SUPER_MAGIC, "usbfs"},
    {OPENPROM_SUPER_MAGIC, "openpromfs"},
    {XENFS_SUPER_MAGIC, "xenfs"},
};

// The type that /proc/self/mountinfo gives the mount of device, or empty. Its
// fields up to the type are the kernel's own; the mount point (which a user
// may have named) is only skipped.
QByteArray mountType(dev_t device)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    // mount id, parent id, major:minor, root, mount point, options, optional
    // fields, "-", type, source, super options
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields.at(2) != wanted)
            continue;
        const int separator = fields.indexOf("-", 6);
        return separator > 0 && separator + 1 < fields.size() ? fields.at(separator + 1) : QByteArray();
    }
    return QByteArray();
}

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
        const QString fileSystem = reason->isEmpty() ? pseudoFileSystem(fd) : QString();
        if (!fileSystem.isEmpty())
            *reason = QStringLiteral("it lies on %1, where a file's owner says nothing about who wrote it")
                          .arg(fileSystem);
        if (!reason->isEmpty()) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    *reason = QStringLiteral("it is not a regular file");
    return -1;
}

QString pseudoFileSystem(int descriptor)
{
    struct statfs fileSystem;
    if (::fstatfs(descriptor, &fileSystem) != 0)
        return QStringLiteral("a file system that cannot be told");
    for (const PseudoFileSystem &pseudo : PseudoFileSystems) {
        if (fileSystem.f_type == pseudo.magic)
            return QLatin1String(pseudo.name);
    }
    // The device file system shares its type number with tmpfs; the mount
    // table tells the two apart.
    struct stat status;
    if (fileSystem.f_type == TMPFS_MAGIC && ::fstat(descriptor, &status) == 0
        && mountType(status.st_dev) == "devtmpfs")
        return QStringLiteral("devtmpfs");
    return QString();
}

} // namespace CommandFileCheck
