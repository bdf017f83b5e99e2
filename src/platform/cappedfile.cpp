/*
 * Reads a small file in stages that may each refuse it. lstat judges the name without opening it,
 * and open with O_NOFOLLOW and O_NONBLOCK takes the file without following a link or waiting.
 * fstat judges what was opened, and the read loop stops one byte past the cap. read() reports a
 * Result with a text; readOrWarn() logs only a file that was there but not taken.
 */
#include "platform/cappedfile.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("it is a link");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is not a regular file");
}

bool isMissing(int error)
{
    // A path component that is not a folder also means there is no such file.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

CappedFile::Result CappedFile::read(const QString &path, qint64 maxSize, QByteArray *content, QString *problem)
{
    content->clear();
    problem->clear();
    const QByteArray name = QFile::encodeName(path);
    // Judged by name first, so that a device is not even opened (opening some
    // has effects of its own); then again on what was opened.
    struct stat status;
    if (name.isEmpty() || ::lstat(name.constData(), &status) != 0) {
        // An empty path counts as a missing file.
        const int error = name.isEmpty() ? ENOENT : errno;
        *problem = qt_error_string(error);
        return isMissing(error) ? Missing : Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        *problem = kindOf(status.st_mode);
        return Refused;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        *problem = error == ELOOP ? kindOf(S_IFLNK) : qt_error_string(error);
        return error == ELOOP ? Refused : isMissing(error) ? Missing : Failed;
    }
    Result result = Read;
    if (::fstat(fd, &status) != 0) {
        *problem = qt_error_string(errno);
        result = Failed;
    } else if (!S_ISREG(status.st_mode)) {
        *problem = kindOf(status.st_mode);
        result = Refused;
    }
    // One byte beyond the cap tells a file that is too long.
    const qint64 limit = maxSize + 1;
    while (result == Read && content->size() < limit) {
        const qint64 offset = content->size();
        // The buffer grows in steps of at most 64 KiB up to the limit; with maxSize 64 it is 65
        // bytes in one step.
        content->resize(int(qMin(limit, offset + 64 * 1024)));
        const ssize_t got = ::read(fd, content->data() + offset, size_t(content->size() - offset));
        if (got < 0 && errno == EINTR) {
            // An interrupted read leaves the size as it was and tries again.
            content->resize(int(offset));
            continue;
        }
        if (got < 0) {
            *problem = qt_error_string(errno);
            result = Failed;
        }
        // Only the bytes actually got are kept; a failed read leaves the loop through its result,
        // and its content is cleared below.
        content->resize(int(offset + qMax<ssize_t>(got, 0)));
        if (got == 0)
            break;
    }
    ::close(fd);
    // More than maxSize bytes means the extra byte arrived: with a cap of 64, 65 bytes give
    // TooLarge.
    if (result == Read && content->size() > maxSize)
        result = TooLarge;
    if (result != Read)
        content->clear();
    return result;
}

bool CappedFile::readOrWarn(const QString &path, qint64 maxSize, QByteArray *content, const QLoggingCategory &category,
                            const char *what)
{
    QString problem;
    const Result result = read(path, maxSize, content, &problem);
    if ((result == TooLarge || result == Refused) && category.isWarningEnabled()) {
        QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, category.categoryName());
        // maxSize >> 10 shows the cap in whole KiB, so a cap under 1024 bytes shows as 0.
        if (result == TooLarge)
            logger.warning("%s %s is larger than %lld KiB: not read", what, qPrintable(path), maxSize >> 10);
        else
            logger.warning("%s %s not read: %s", what, qPrintable(path), qPrintable(problem));
    }
    return result == Read;
}
