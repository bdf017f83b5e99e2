#include "devcomm/serialportscan.h"

#include "log/logcategories.h"
#include "platform/filewatch.h"

#include <QSerialPortInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 64-bit FNV-1a over everything that goes into the fingerprint.
class Hash
{
public:
    void add(const void *data, size_t size)
    {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= 1099511628211ULL;
        }
    }
    template<typename T> void addValue(T value) { add(&value, sizeof value); }
    void addText(const char *text, size_t size)
    {
        add(text, size);
        addValue<char>(0);
    }
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 14695981039346656037ULL;
};

void addDirectoryNames(Hash &hash, const char *path)
{
    DIR *dir = opendir(path);
    if (!dir) {
        hash.addValue<int>(-1);
        return;
    }
    while (const dirent *entry = readdir(dir))
        hash.addText(entry->d_name, strlen(entry->d_name));
    closedir(dir);
}

void addStat(Hash &hash, const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        hash.addValue<int>(-1);
        return;
    }
    hash.addValue(st.st_ino);
    hash.addValue(st.st_mtim.tv_sec);
    hash.addValue(st.st_mtim.tv_nsec);
}

QByteArray devicePath(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name.toLocal8Bit();
    return QByteArrayLiteral("/dev/") + name.toLocal8Bit();
}

QString shortName(const QString &name)
{
    return name.startsWith(QLatin1String("/dev/")) ? name.mid(5) : name;
}

QStringList systemPorts()
{
    QStringList names;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        names.append(info.portName());
    return names;
}

SerialPortScan::Enumerator &defaultEnumerator()
{
    static SerialPortScan::Enumerator enumerator = systemPorts;
    return enumerator;
}

// Only what adds, removes or renames an entry of a watched folder, or the
// folder itself: nothing else changes which ports there are. Times, modes and
// contents of the entries change all the time (any user may touch /dev/null in
// a loop) and must not wake the scan.
constexpr uint32_t WatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

QStringList SerialPortScan::defaultDeviceFolders()
{
    return {QStringLiteral("/dev"), QStringLiteral("/dev/serial"), QStringLiteral("/run/udev/data")};
}

SerialPortScan::SerialPortScan(const QStringList &deviceFolders) : m_enumerator(defaultEnumerator())
{
    for (const QString &folder : deviceFolders)
        m_folders.append(folder.toLocal8Bit());

    // Watch the folders that exist; the first one must, or stat comparison
    // stands in for the watch.
    m_watch = std::make_unique<FileWatch>();
    if (!m_watch->isValid()) {
        qCWarning(lcDevComm) << "no inotify (" << strerror(errno) << "): comparing device folders instead";
        m_watch.reset();
        return;
    }
    for (int i = 0; i < m_folders.size(); ++i) {
        const int watch = m_watch->add(m_folders.at(i), WatchedEvents);
        if (watch >= 0)
            m_folderWatches.append(watch);
        if (watch < 0 && i == 0) {
            qCWarning(lcDevComm) << "cannot watch" << m_folders.at(i) << "(" << strerror(errno)
                                 << "): comparing device folders instead";
            m_watch.reset();
            return;
        }
    }
}

SerialPortScan::~SerialPortScan() = default;

void SerialPortScan::setEnumerator(const Enumerator &enumerator)
{
    m_enumerator = enumerator ? enumerator : Enumerator(systemPorts);
    invalidate();
}

void SerialPortScan::setDefaultEnumerator(const Enumerator &enumerator)
{
    defaultEnumerator() = enumerator ? enumerator : Enumerator(systemPorts);
}

void SerialPortScan::invalidate()
{
    m_valid = false;
}

bool SerialPortScan::samePort(const QString &a, const QString &b)
{
    return shortName(a) == shortName(b);
}

bool SerialPortScan::isCharDevice(const QString &name)
{
    if (name.isEmpty())
        return false;
    struct stat st;
    return stat(devicePath(name).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool SerialPortScan::watchChosen(const QString &chosen)
{
    // The folders that hold the chosen path and each link on the way to its
    // node (the kernel follows at most 40 links in one path).
    QList<QByteArray> folders;
    bool complete = chosen.isEmpty();
    QByteArray path = chosen.isEmpty() ? QByteArray() : devicePath(chosen);
    for (int hop = 0; !complete && hop < 40; ++hop) {
        const int slash = path.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? path.left(slash) : QByteArrayLiteral("/");
        folders.append(folder);
        char target[PATH_MAX];
        const ssize_t size = readlink(path.constData(), target, sizeof target - 1);
        if (size < 0) {
            complete = true; // the node itself, or nothing yet: its folder tells when that changes
            break;
        }
        const QByteArray next(target, int(size));
        path = next.startsWith('/') ? next : folder + '/' + next;
    }
    if (folders == m_chosenFolders && m_chosenWatches.size() == folders.size())
        return complete;

    // The new watches first; a folder watched already (for the device folders
    // or the previous port) keeps its descriptor. Removing a watch queues one
    // more event, after which the folders are the same and nothing changes.
    QList<int> watches;
    for (const QByteArray &folder : qAsConst(folders)) {
        const int watch = m_watch->add(folder, WatchedEvents);
        if (watch < 0)
            break;
        watches.append(watch);
    }
    for (int watch : qAsConst(m_chosenWatches)) {
        if (!m_folderWatches.contains(watch) && !watches.contains(watch))
            m_watch->remove(watch);
    }
    m_chosenFolders = folders;
    m_chosenWatches = watches;
    return complete && watches.size() == folders.size();
}

quint64 SerialPortScan::fingerprint(const QString &chosen)
{
    Hash hash;
    if (m_watch) {
        if (m_watch->takeChanges())
            ++m_generation;
        hash.addValue(m_generation);
    } else {
        addDirectoryNames(hash, "/sys/class/tty");
        for (const QByteArray &folder : qAsConst(m_folders))
            addStat(hash, folder.constData());
    }
    if (!chosen.isEmpty()) {
        const QByteArray path = devicePath(chosen);
        hash.addText(path.constData(), size_t(path.size()));
        struct stat st;
        if (stat(path.constData(), &st) == 0) {
            hash.addValue(st.st_mode);
            hash.addValue(st.st_rdev);
            hash.addValue(st.st_ino);
        } else {
            hash.addValue<int>(-1);
        }
    }
    return hash.value();
}

QStringList SerialPortScan::ports(const QString &chosen)
{
    const quint64 print = fingerprint(chosen);
    if (!m_valid || print != m_fingerprint) {
        m_fingerprint = print;
        m_valid = true;
        m_settle = SettleCalls;
        // Links may point elsewhere now; the events of the new watches come
        // with the next call.
        if (m_watch)
            m_chosenWatched = watchChosen(chosen);
    } else if (m_settle > 0) {
        --m_settle;
    } else {
        return m_ports;
    }

    ++m_enumerations;
    QStringList names = m_enumerator();
    if (isCharDevice(chosen)) {
        bool listed = false;
        for (const QString &name : qAsConst(names))
            listed = listed || samePort(name, chosen);
        if (!listed)
            names.append(chosen);
    }
    m_ports = names;
    return m_ports;
}
