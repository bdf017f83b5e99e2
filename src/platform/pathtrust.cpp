#include "platform/pathtrust.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>

namespace PathTrust {

QString accountText(uid_t uid)
{
    if (const passwd *entry = ::getpwuid(uid))
        return QStringLiteral("the account ") + QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("the account with the id %1").arg(uid);
}

Fault changeableByOthers(const QString &path, const QVector<uid_t> &trusted)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return {path, qt_error_string(errno)};

    // "/", then each folder below it, down to the path itself.
    const QByteArray full(resolved);
    QByteArrayList steps{QByteArrayLiteral("/")};
    for (int i = 1; i <= full.size(); ++i) {
        if (i == full.size() || full.at(i) == '/')
            steps << full.left(i);
    }
    if (full == "/")
        steps.removeLast();

    for (int i = 0; i < steps.size(); ++i) {
        const QString step = QFile::decodeName(steps.at(i));
        struct stat status;
        if (::lstat(steps.at(i).constData(), &status) != 0)
            return {step, qt_error_string(errno)};
        // realpath() resolved every link: one now means that the path changed meanwhile.
        if (S_ISLNK(status.st_mode))
            return {step, QStringLiteral("it changed while it was looked at")};
        if (status.st_uid != 0 && !trusted.contains(status.st_uid))
            return {step, QStringLiteral("it belongs to ") + accountText(status.st_uid), true};
        const bool last = i == steps.size() - 1;
        const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX);
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) && (last || !sticky))
            return {step, QStringLiteral("its group or other accounts may change it")};
    }
    return {};
}

} // namespace PathTrust
