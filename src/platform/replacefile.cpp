/*
 * Creates a uniquely named temporary file, sets its mode, writes and fsyncs the content, then
 * renames it over path. A failure before the rename returns false with *problem set and unlinks
 * the temporary file.
 */
#include "platform/replacefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReplaceFile {

bool write(const QString &path, const QByteArray &content, mode_t mode, QString *problem, bool syncFolder,
           const QString &tempSuffix)
{
    // mkostemp replaces the trailing XXXXXX in place, so temporary then holds the real name: for
    // "a.conf" with suffix "." it becomes "a.conf." plus six characters.
    QByteArray temporary = QFile::encodeName(path + tempSuffix) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *problem = qt_error_string(errno);
        return false;
    }
    bool written = ::fchmod(fd, mode) == 0;
    for (qint64 done = 0; written && done < content.size();) {
        const ssize_t step = ::write(fd, content.constData() + done, size_t(content.size() - done));
        // EINTR gives step -1, which qMax turns into 0 added to done, so the write is retried. A
        // write of 0 bytes or any other error ends the loop.
        written = step > 0 || (step < 0 && errno == EINTR);
        done += qMax<ssize_t>(step, 0);
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        *problem = qt_error_string(errno);
        ::unlink(temporary.constData());
        return false;
    }
    if (syncFolder) {
        const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = folder >= 0 && ::fsync(folder) == 0;
        if (!synced)
            *problem = qt_error_string(errno);
        if (folder >= 0)
            ::close(folder);
        // False here still leaves the new file at path, since the rename has already happened.
        return synced;
    }
    return true;
}

} // namespace ReplaceFile
