#include "platform/processlist.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Name (lower case) and state of the process in <dirFd>/<id>/stat; false when
// it cannot be read (the process ended meanwhile).
bool readStat(int dirFd, const char *id, QByteArray *name, bool *live)
{
    char path[32];
    const int pathLength = std::snprintf(path, sizeof path, "%s/stat", id);
    if (pathLength <= 0 || pathLength >= int(sizeof path))
        return false;
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[512];
    const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (length <= 0)
        return false;
    // "pid (name) state ...": the name may itself hold blanks and
    // parentheses, so it ends at the last ')'.
    const QByteArray stat = QByteArray::fromRawData(buffer, int(length));
    const int open = stat.indexOf('(');
    const int close = stat.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    *live = state != 'Z' && state != 'X';
    *name = QByteArray(buffer + open + 1, close - open - 1).toLower();
    return true;
}

// The process id that a /proc entry names, or 0.
int processId(const char *entry)
{
    if (*entry < '1' || *entry > '9')
        return 0;
    int id = 0;
    for (const char *c = entry; *c; ++c) {
        if (*c < '0' || *c > '9' || id > 99999999)
            return 0;
        id = id * 10 + (*c - '0');
    }
    return id;
}

} // namespace

ProcessList *ProcessList::system()
{
    static ProcProcessList list;
    return &list;
}

ProcProcessList::ProcProcessList(const QString &procRoot)
    : m_root(procRoot)
{
}

ProcessList::Answer ProcProcessList::isRunning(const QString &name) const
{
    const QByteArray root = QFile::encodeName(m_root);
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return Answer::Unknown;

    const QByteArray wanted = name.toLower().toUtf8();
    const quint64 look = ++m_look;
    QHash<int, Seen> seen;
    seen.reserve(m_seen.size() + 16);
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const int id = processId(entry->d_name);
        if (id == 0)
            continue;
        const auto known = m_seen.constFind(id);
        Seen process;
        bool read = true;
        if (known != m_seen.constEnd()) {
            process = *known;
            read = (process.live && process.name == wanted) || look - process.firstLook < YoungLooks
                   || (quint64(id) + look) % RecheckEvery == 0;
        } else {
            process.firstLook = look;
        }
        if (read && !readStat(::dirfd(dir), entry->d_name, &process.name, &process.live))
            continue; // the process ended meanwhile
        found = found || (process.live && process.name == wanted);
        seen.insert(id, process);
    }
    ::closedir(dir);
    m_seen.swap(seen);
    return found ? Answer::Running : Answer::NotRunning;
}
