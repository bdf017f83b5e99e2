#include "devcomm/serialportscan.h"

#include "log/logcategories.h"
#include "platform/filewatch.h"
#include "platform/serialline.h"

#include <QDir>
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
    return QFile::encodeName(SerialLine::devicePath(name));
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

// Only what adds, removes or renames an entry of a device folder, or the
// folder itself: nothing else changes which ports there are. Times, modes and
// contents of the entries change all the time (any user may touch /dev/null in
// a loop) and must not wake the scan.
constexpr uint32_t DeviceFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A folder on the way to the chosen port: only its own removal or renaming,
// and where the entry in it is missing, entries made or moved in (of which
// only the one of that name counts).
constexpr uint32_t HopFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t MissingEntryEvents = HopFolderEvents | IN_CREATE | IN_MOVED_TO;
// A link on the way, or the device node: its removal or renaming (a link
// replaced by another is removed). Its times and mode do not count.
constexpr uint32_t HopEntryEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;

// As many links as the kernel follows in one path.
constexpr int MaxLinks = 40;

QByteArray cleanPath(const QByteArray &path)
{
    return QFile::encodeName(QDir::cleanPath(QFile::decodeName(path)));
}

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArrayLiteral("/");
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

QStringList SerialPortScan::defaultDeviceFolders()
{
    return {QStringLiteral("/dev"), QStringLiteral("/dev/serial"), QStringLiteral("/run/udev/data")};
}

SerialPortScan::SerialPortScan(const QStringList &deviceFolders) : m_enumerator(defaultEnumerator())
{
    for (const QString &folder : deviceFolders)
        m_folders.append(folder.toLocal8Bit());

    // The watch works when the first device folder can be watched; otherwise
    // stat comparison stands in for it.
    m_watch = std::make_unique<FileWatch>();
    if (!m_watch->isValid()) {
        qCWarning(lcDevComm) << "no inotify (" << strerror(errno) << "): comparing device folders instead";
        m_watch.reset();
        return;
    }
    const int probe = m_folders.isEmpty() ? -1 : m_watch->add(m_folders.first(), DeviceFolderEvents);
    if (probe < 0) {
        qCWarning(lcDevComm) << "cannot watch" << m_folders.value(0) << "(" << strerror(errno)
                             << "): comparing device folders instead";
        m_watch.reset();
        return;
    }
    m_watch->remove(probe);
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

void SerialPortScan::setListWanted(bool wanted)
{
    m_listWanted = wanted;
}

void SerialPortScan::invalidate()
{
    m_listCurrent = false;
}

bool SerialPortScan::canRest() const
{
    return m_watch && m_armedComplete && (!m_armedList || (m_listCurrent && m_settle == 0));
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

SerialPortScan::Seen SerialPortScan::takeChanges()
{
    Seen seen = Seen::Nothing;
    m_watch->takeChanges([this, &seen](int watch, unsigned int events, const QByteArray &name) {
        if (watch < 0 || (events & IN_Q_OVERFLOW)) {
            if (seen == Seen::Nothing)
                seen = Seen::Lost;
            return;
        }
        const auto roles = m_roles.constFind(watch);
        if (roles == m_roles.cend())
            return; // a watch dropped since (its removal is told too)
        for (const Role &role : *roles) {
            // A watch the kernel ended (its file gone) must be made anew.
            const bool ended = events & IN_IGNORED;
            if (ended || role.kind != Role::HopFolder || name.isEmpty() || name == role.name)
                seen = Seen::Change;
        }
    });
    return seen;
}

bool SerialPortScan::watch(const QByteArray &path, unsigned int events, const Role &role)
{
    // IN_MASK_ADD: one file reached by two paths (a device folder that also
    // holds the chosen port) is one watch with the events of both.
    const int watch = m_watch->add(path, events | IN_MASK_ADD);
    if (watch < 0)
        return false;
    m_roles[watch].append(role);
    return true;
}

bool SerialPortScan::armChosen(const QString &chosen)
{
    QByteArray path = cleanPath(devicePath(chosen));
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        QByteArray folder = folderOf(path);
        struct stat entry;
        if (lstat(path.constData(), &entry) != 0) {
            // Missing: the entry of that name in its folder, or where the
            // folder is missing too, the first missing folder on the way.
            QByteArray name = nameOf(path);
            while (!watch(folder, MissingEntryEvents, {Role::HopFolder, name})) {
                if (errno != ENOENT || folder == "/")
                    return false;
                name = nameOf(folder);
                folder = folderOf(folder);
            }
            return true;
        }
        if (!watch(folder, HopFolderEvents, {Role::HopFolder, QByteArray()})
            || !watch(path, HopEntryEvents, {Role::HopEntry, QByteArray()}))
            return false;
        if (!S_ISLNK(entry.st_mode))
            return true;
        char target[PATH_MAX];
        const ssize_t size = readlink(path.constData(), target, sizeof target - 1);
        if (size <= 0)
            return false;
        const QByteArray next(target, int(size));
        path = cleanPath(next.startsWith('/') ? next : folder + '/' + next);
    }
    return false; // more links than the kernel follows
}

void SerialPortScan::arm(const QString &chosen, bool deviceFolders)
{
    // Everything anew: a file watched before may have been replaced by
    // another of the same name. The removals are told as changes of watches
    // that no longer count.
    for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it)
        m_watch->remove(it.key());
    m_roles.clear();
    bool complete = true;
    if (deviceFolders) {
        for (int i = 0; i < m_folders.size(); ++i) {
            // A device folder that does not exist (no USB serial adapter has
            // been plugged in) is seen made in the one above it.
            if (!watch(m_folders.at(i), DeviceFolderEvents, {Role::DeviceFolder, QByteArray()}) && i == 0)
                complete = false;
        }
    }
    if (!chosen.isEmpty())
        complete = armChosen(chosen) && complete;
    m_armedComplete = complete;
    m_armedList = deviceFolders;
    m_armedChosen = chosen;
}

quint64 SerialPortScan::fingerprint(const QString &chosen, bool deviceFolders)
{
    Hash hash;
    if (m_watch)
        hash.addValue(m_generation);
    // Also with the watch: where changes were lost (another user can fill
    // the kernel's queue with entries in a folder that holds the chosen
    // port), these tell whether a device folder changed meanwhile.
    if (deviceFolders) {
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

QStringList SerialPortScan::withChosen(const QString &chosen) const
{
    QStringList names = m_systemPorts;
    if (isCharDevice(chosen)) {
        bool listed = false;
        for (const QString &name : qAsConst(names))
            listed = listed || samePort(name, chosen);
        if (!listed)
            names.append(chosen);
    }
    return names;
}

QStringList SerialPortScan::ports(const QString &chosen)
{
    const bool deviceFolders = m_listWanted || (!chosen.isEmpty() && !isCharDevice(chosen));
    if (m_watch) {
        // Watched before the fingerprint is taken: a change after it is told.
        // A change that came while the watches were made anew may concern a
        // file watched before it was replaced: they are made again. Lost
        // changes are made good by the watches made anew and by the
        // fingerprint's look at the device folders.
        Seen seen = takeChanges();
        bool rearm = seen != Seen::Nothing || !m_armedComplete || chosen != m_armedChosen
                     || deviceFolders != m_armedList;
        for (int round = 0; round < 3 && rearm; ++round) {
            if (seen == Seen::Change)
                ++m_generation;
            arm(chosen, deviceFolders);
            seen = takeChanges();
            rearm = seen != Seen::Nothing;
        }
        if (seen != Seen::Nothing) {
            if (seen == Seen::Change)
                ++m_generation;
            m_armedComplete = false; // the next call arms again
        }
    }
    const quint64 print = fingerprint(chosen, deviceFolders);
    if (!deviceFolders) {
        // Nobody needs the system's list: it is not kept current.
        m_listCurrent = false;
        m_settle = 0;
        return withChosen(chosen);
    }
    if (!m_listCurrent || print != m_fingerprint) {
        m_fingerprint = print;
        m_settle = SettleCalls;
    } else if (m_settle > 0) {
        --m_settle;
    } else {
        return withChosen(chosen);
    }
    ++m_enumerations;
    m_systemPorts = m_enumerator();
    m_listCurrent = true;
    return withChosen(chosen);
}
