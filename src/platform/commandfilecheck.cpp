#include "platform/commandfilecheck.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace CommandFileCheck {

bool isTrusted(const QString &file, QString *reason)
{
    struct stat status;
    if (file.isEmpty() || stat(QFile::encodeName(file).constData(), &status) != 0) {
        *reason = file.isEmpty() ? QStringLiteral("no file is set") : qt_error_string(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *reason = QStringLiteral("it is not a regular file");
        return false;
    }
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        *reason = QStringLiteral("it belongs to user %1, neither root nor this service's user").arg(status.st_uid);
        return false;
    }
    if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        *reason = QStringLiteral("its group or other users may change it");
        return false;
    }
    reason->clear();
    return true;
}

} // namespace CommandFileCheck
