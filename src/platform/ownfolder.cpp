/*
 * Checks, creates and locks the account's own folders and files, opening each without following a
 * link and judging it on the descriptor. openOwn() serves isOwn() and make(): it refuses a link, a
 * non-folder or another owner. openOwnFile() creates or reuses a private file, and Lock::take()
 * holds an exclusive flock on it until the Lock is destroyed.
 */
#include "platform/ownfolder.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the folder itself, refusing a link, and judges it on the descriptor,
// whose status it leaves in *status; -1 with the reason when it is not the
// account's own.
int openOwn(const QByteArray &name, struct stat *status, QString *problem)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat entry;
        // After the failed open, lstat tells a link apart, whatever error the open gave for it.
        if (::lstat(name.constData(), &entry) == 0 && S_ISLNK(entry.st_mode))
            *problem = QStringLiteral("it is a link");
        else
            *problem = error == ENOTDIR ? QStringLiteral("it is not a folder") : qt_error_string(error);
        return -1;
    }
    if (::fstat(fd, status) != 0)
        *problem = qt_error_string(errno);
    else if (status->st_uid != ::geteuid())
        *problem = QStringLiteral("it belongs to user %1").arg(status->st_uid);
    if (!problem->isEmpty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

namespace OwnFolder {

bool isOwn(const QString &path, QString *problem)
{
    problem->clear();
    struct stat status;
    const int fd = openOwn(QFile::encodeName(path), &status, problem);
    if (fd < 0)
        return false;
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        *problem = QStringLiteral("its group or other users may change it");
    ::close(fd);
    return problem->isEmpty();
}

bool make(const QString &path, QString *problem)
{
    problem->clear();
    const QByteArray name = QFile::encodeName(path);
    // An existing entry is accepted here and judged by openOwn() below, so a link or another
    // user's folder at the path is still refused.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = qt_error_string(errno);
        return false;
    }
    struct stat status;
    const int fd = openOwn(name, &status, problem);
    if (fd < 0)
        return false;
    // Any group or other permission bit, such as those of an existing 0755 folder, is cleared to
    // give 0700.
    if ((status.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        *problem = qt_error_string(errno);
    ::close(fd);
    return problem->isEmpty();
}

int openOwnFile(const QString &path, QString *problem)
{
    const QByteArray name = QFile::encodeName(path);
    // The second attempt comes after removing whatever stood at the name (a link, a non-regular
    // file, another owner's file), so that the open can create the file anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat status;
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            return fd;
        if (fd >= 0)
            ::close(fd);
        // An unlink that fails for any reason other than absence stops the loop, and its errno
        // gives the problem.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            break;
    }
    *problem = qt_error_string(errno);
    return -1;
}

Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Lock::Result Lock::take(const QString &path, QString *problem)
{
    m_fd = openOwnFile(path, problem);
    if (m_fd < 0)
        return Result::Failed;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Result::Taken;
    const int error = errno;
    ::close(m_fd);
    m_fd = -1;
    // Another process holds the lock: Held is reported without a problem text.
    if (error == EWOULDBLOCK)
        return Result::Held;
    *problem = qt_error_string(error);
    return Result::Failed;
}

} // namespace OwnFolder
