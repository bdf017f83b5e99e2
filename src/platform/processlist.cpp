#include "platform/processlist.h"

#include <QByteArray>
#include <QFile>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads <dirFd>/<id>/<file> into buffer (at most size - 1 bytes, terminated);
// the length read, or -1.
ssize_t readEntry(int dirFd, const char *id, const char *file, char *buffer, size_t size)
{
    char path[48];
    const int pathLength = std::snprintf(path, sizeof path, "%s/%s", id, file);
    if (pathLength <= 0 || pathLength >= int(sizeof path))
        return -1;
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    const ssize_t length = ::read(fd, buffer, size - 1);
    ::close(fd);
    buffer[length > 0 ? length : 0] = '\0';
    return length;
}

// Name (lower case) and state of the process in <dirFd>/<id>/stat; false when
// it cannot be read (the process ended meanwhile).
bool readStat(int dirFd, const char *id, QByteArray *name, bool *live)
{
    char buffer[512];
    const ssize_t length = readEntry(dirFd, id, "stat", buffer, sizeof buffer);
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

// Whether the real and the effective user id of the process in <dirFd>/<id>
// (the first two numbers of the "Uid:" line of its status) are both among
// `accounts`.
bool runsUnder(int dirFd, const char *id, const QVector<uint> &accounts)
{
    char buffer[2048];
    if (readEntry(dirFd, id, "status", buffer, sizeof buffer) <= 0)
        return false;
    const char *line = std::strstr(buffer, "\nUid:");
    if (!line)
        return false;
    char *end = nullptr;
    const unsigned long real = std::strtoul(line + 5, &end, 10);
    if (end == line + 5)
        return false;
    const char *next = end;
    const unsigned long effective = std::strtoul(next, &end, 10);
    if (end == next)
        return false;
    return accounts.contains(uint(real)) && accounts.contains(uint(effective));
}

// Whether the executable of the process in <dirFd>/<id> is the file `file`
// (at `filePath`), or a file removed from that path while the process ran it.
bool runsFile(int dirFd, const char *id, const struct stat &file, const QByteArray &filePath)
{
    char path[48];
    const int pathLength = std::snprintf(path, sizeof path, "%s/exe", id);
    if (pathLength <= 0 || pathLength >= int(sizeof path))
        return false;
    // The link of /proc/<id>/exe leads to the file the process runs, also
    // when that file was renamed or is reached through another path.
    struct stat exe;
    if (::fstatat(dirFd, path, &exe, 0) != 0 || exe.st_dev != file.st_dev)
        return false;
    if (exe.st_ino == file.st_ino)
        return true;
    // A file with no name left reads as the path it was last reached by,
    // followed by " (deleted)": at the program's path, the program's own file
    // before an update replaced it. (The process's accounts passed before:
    // only this account's and root's processes get here.)
    if (exe.st_nlink != 0)
        return false;
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(dirFd, path, target, sizeof target);
    return length > 0 && QByteArray::fromRawData(target, int(length)) == filePath + " (deleted)";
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

ProcessList::Answer ProcProcessList::isRunning(const Program &program, QVector<int> *impostors) const
{
    const QByteArray root = QFile::encodeName(m_root);
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return Answer::Unknown;

    // Without the program's file nothing running can be the program.
    struct stat file;
    const QByteArray filePath = QFile::encodeName(program.file);
    const bool fileKnown = ::stat(filePath.constData(), &file) == 0;

    const QByteArray wanted = program.name.toLower().toUtf8();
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
        seen.insert(id, process);
        if (!process.live || process.name != wanted)
            continue;
        // Only this look's answer counts, so nothing of it is kept: a
        // process may exec another file, or change its ids, at any time.
        if (fileKnown && runsUnder(::dirfd(dir), entry->d_name, program.accounts)
            && runsFile(::dirfd(dir), entry->d_name, file, filePath))
            found = true;
        else if (impostors)
            impostors->append(id);
    }
    ::closedir(dir);
    m_seen.swap(seen);
    return found ? Answer::Running : Answer::NotRunning;
}
