#include "platform/commandfilecheck.h"

#include "platform/pathtrust.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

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

// Why the file may not be run, or an empty text.
QString fileProblem(const PathTrust::Walk &walk, const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    if (!walk.isTrusted(status.st_uid))
        return QStringLiteral("it belongs to ") + PathTrust::Walk::ownerText(status.st_uid);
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
    PathTrust::Walk walk({::geteuid()});
    if (!walk.walkTo(QFileInfo(file).absoluteFilePath())) {
        *reason = walk.problemText();
        return -1;
    }
    if (walk.name().isEmpty()) {
        *reason = QStringLiteral("it is not a regular file");
        return -1;
    }
    *reason = fileProblem(walk, walk.entry());
    if (!reason->isEmpty())
        return -1;
    const int fd = ::openat(walk.folder(), walk.name().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        *reason = qt_error_string(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *reason = fileProblem(walk, status);
    const QString fileSystem = reason->isEmpty() ? pseudoFileSystem(fd) : QString();
    if (!fileSystem.isEmpty())
        *reason = QStringLiteral("it lies on %1, where a file's owner says nothing about who wrote it").arg(fileSystem);
    if (!reason->isEmpty()) {
        ::close(fd);
        return -1;
    }
    return fd;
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
