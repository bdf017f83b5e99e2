#include "platform/processlist.h"

#include <QByteArray>
#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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
    bool found = false;
    while (!found) {
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *id = entry->d_name;
        if (*id < '1' || *id > '9')
            continue;

        // /proc/<pid>/stat is "pid (name) state ...": the name may itself hold
        // blanks and parentheses, so it ends at the last ')'.
        const QByteArray path = root + '/' + id + "/stat";
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;  // the process ended meanwhile
        char buffer[512];
        const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (length <= 0)
            continue;
        const QByteArray stat(buffer, int(length));
        const int open = stat.indexOf('(');
        const int close = stat.lastIndexOf(')');
        if (open < 0 || close < open || close + 2 >= stat.size())
            continue;
        const char state = stat.at(close + 2);
        if (state == 'Z' || state == 'X')
            continue;
        found = stat.mid(open + 1, close - open - 1).toLower() == wanted;
    }
    ::closedir(dir);
    return found ? Answer::Running : Answer::NotRunning;
}
