/*
 * Reads and updates the hand-over file as two fixed copies of 2048 bytes, each checked by a
 * SHA-256 sum. parse checks one copy's mark, sum and record walk; newest picks the whole copy with
 * the highest sequence; build lays out a fresh copy of records. read opens the file without
 * following a link, takes a shared flock and returns the newest whole copy's records only when its
 * boot identity matches the running boot. write takes an exclusive flock, merges one record into
 * this boot's records and overwrites the copy newest did not pick, so that copy stays whole if the
 * write stops short.
 */
#include "handover/handoverfile.h"

#include "log/logcategories.h"
#include "log/writehealth.h"
#include "platform/bootclock.h"
#include "platform/ownfolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One copy: the mark, the SHA-256 of everything after it, the sequence
// number, the boot's identity, the length of the records and the records,
// each as kind, length and bytes; zeros fill the rest. Numbers are little
// endian.
constexpr int CopySize = 2048;
constexpr int CopyCount = 2;
constexpr int FileSize = CopySize * CopyCount;
constexpr char Mark[8] = {'T', 'L', 'V', 'H', 'O', 'V', 'R', '1'};
constexpr int MarkSize = int(sizeof Mark);
constexpr int SumAt = MarkSize;
constexpr int SumSize = 32;
constexpr int SequenceAt = SumAt + SumSize;
constexpr int BootAt = SequenceAt + 8;
constexpr int BootSize = 16;
constexpr int LengthAt = BootAt + BootSize;
constexpr int RecordsAt = LengthAt + 2;
// 1982 bytes follow a 66-byte head: 8 of mark, 32 of sum, 8 of sequence, 16 of boot identity and 2
// of length.
constexpr int RecordSpace = CopySize - RecordsAt;
// Each record starts with two little-endian 16-bit fields: its kind, then its length.
constexpr int RecordHead = 4;

// Only a copy with whole set is to be used; a rejected walk may leave part of its records filled
// in.
struct Copy
{
    bool whole = false;
    quint64 sequence = 0;
    QByteArray bootId;
    HandOverFile::Records records;
};

QByteArray sumOf(const char *from, int size)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(from, size), QCryptographicHash::Sha256);
}

Copy parse(const char *bytes)
{
    Copy copy;
    if (std::memcmp(bytes, Mark, MarkSize) != 0)
        return copy;
    // The sum covers everything from the sequence number to the end of the copy (2008 bytes), zero
    // fill included, but not the mark or the sum itself.
    if (sumOf(bytes + SequenceAt, CopySize - SequenceAt) != QByteArray::fromRawData(bytes + SumAt, SumSize))
        return copy;
    const int length = qFromLittleEndian<quint16>(bytes + LengthAt);
    // A length over 1982 would reach past the end of the copy.
    if (length > RecordSpace)
        return copy;
    const char *record = bytes + RecordsAt;
    const char *end = record + length;
    while (record < end) {
        // Each step needs a full 4-byte head and then its size in bytes, all inside the stated
        // length; a record cut off by the length rejects the whole copy.
        if (end - record < RecordHead)
            return copy;
        const quint16 kind = qFromLittleEndian<quint16>(record);
        const quint16 size = qFromLittleEndian<quint16>(record + 2);
        if (end - record - RecordHead < size)
            return copy;
        // A kind that appears twice keeps the bytes of its last record.
        copy.records.insert(kind, QByteArray(record + RecordHead, size));
        record += RecordHead + size;
    }
    copy.sequence = qFromLittleEndian<quint64>(bytes + SequenceAt);
    copy.bootId = QByteArray(bytes + BootAt, BootSize);
    copy.whole = true;
    return copy;
}

// The index of the newest whole copy of `file`, -1 when none is whole.
int newest(const QByteArray &file, Copy *copy)
{
    int index = -1;
    // A copy only counts when the file holds all of its 2048 bytes, so a file shorter than 2048
    // bytes gives -1.
    for (int i = 0; i < CopyCount && (i + 1) * CopySize <= file.size(); ++i) {
        Copy candidate = parse(file.constData() + i * CopySize);
        // Strictly greater, so on equal sequences the first copy wins; copy is only compared once
        // index is set.
        if (candidate.whole && (index < 0 || candidate.sequence > copy->sequence)) {
            *copy = candidate;
            index = i;
        }
    }
    return index;
}

// The bytes of one copy; empty when the records do not fit.
QByteArray build(quint64 sequence, const QByteArray &bootId, const HandOverFile::Records &records)
{
    // Zero-initialized, so unused record space and a short boot identity are zeros, and those
    // zeros are part of the sum.
    std::array<char, CopySize> copy{};
    char *bytes = copy.data();
    int at = RecordsAt;
    // QMap runs by ascending kind, so the same records give the same bytes.
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // Example: at 66 a record of 1978 bytes ends exactly at 2048 and fits; one of 1979 does
        // not.
        if (at + RecordHead + it->size() > CopySize)
            return QByteArray();
        qToLittleEndian<quint16>(it.key(), bytes + at);
        qToLittleEndian<quint16>(quint16(it->size()), bytes + at + 2);
        std::memcpy(bytes + at + RecordHead, it->constData(), size_t(it->size()));
        at += RecordHead + it->size();
    }
    std::memcpy(bytes, Mark, MarkSize);
    qToLittleEndian<quint64>(sequence, bytes + SequenceAt);
    // The boot identity is cut to 16 bytes; a shorter one leaves zeros after it.
    std::memcpy(bytes + BootAt, bootId.constData(), size_t(qMin(int(bootId.size()), BootSize)));
    qToLittleEndian<quint16>(quint16(at - RecordsAt), bytes + LengthAt);
    // Summed last, after every field the sum covers is written.
    const QByteArray sum = sumOf(bytes + SequenceAt, CopySize - SequenceAt);
    std::memcpy(bytes + SumAt, sum.constData(), SumSize);
    return QByteArray(bytes, CopySize);
}

// Reads the whole file from fd: up to FileSize bytes.
bool readAll(int fd, QByteArray *file)
{
    // Sized for the largest case first and shrunk afterwards to what was read, so a short file
    // gives a short array.
    file->resize(FileSize);
    qint64 done = 0;
    while (done < FileSize) {
        // pread at explicit offsets leaves the descriptor's file position untouched.
        const ssize_t n = ::pread(fd, file->data() + done, size_t(FileSize - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // End of file before 4096 bytes is not an error; the caller judges the copies.
        if (n == 0)
            break;
        done += n;
    }
    file->resize(int(done));
    return true;
}

bool writeAll(int fd, const QByteArray &bytes, off_t at)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever; it fails with EIO so the caller has an errno
        // to report.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Holds an flock for as long as it lives.
class FileLock
{
public:
    FileLock(int fd, int operation) : m_fd(fd)
    {
        int result;
        // An interrupted flock is retried; any other failure leaves the lock unheld.
        do {
            result = ::flock(fd, operation);
        } while (result != 0 && errno == EINTR);
        m_locked = result == 0;
    }
    ~FileLock()
    {
        // Only a lock actually taken is released.
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
    }
    bool locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

} // namespace

// Example: "/srv/ups" gives "/srv/ups/data/handover.dat".
QString HandOverFile::pathIn(const QString &dataRoot)
{
    return dataRoot + QStringLiteral("/data/handover.dat");
}

HandOverFile::HandOverFile(const QString &path) : m_path(path) {}

// 1982 bytes minus one 4-byte head: 1978 bytes for a single record with no others.
int HandOverFile::capacity()
{
    return RecordSpace - RecordHead;
}

HandOverFile::Found HandOverFile::read(Records *records) const
{
    records->clear();
    // O_NOFOLLOW refuses a symbolic link as the last part; O_NONBLOCK keeps opening a FIFO or
    // device from waiting before the regular-file check rejects it.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is Absent; any other open error is Failed.
        if (errno == ENOENT)
            return Found::Absent;
        qCWarning(lcHandOver).noquote() << "cannot open" << m_path << ":" << qt_error_string(errno);
        return Found::Failed;
    }
    QByteArray file;
    QString problem;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        problem = qt_error_string(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = QStringLiteral("it is not a regular file");
    } else {
        // The shared lock lasts only while the bytes are read and is released before the
        // descriptor is closed.
        const FileLock lock(fd, LOCK_SH);
        if (!lock.locked() || !readAll(fd, &file))
            problem = qt_error_string(errno);
    }
    ::close(fd);
    if (!problem.isEmpty()) {
        qCWarning(lcHandOver).noquote() << "cannot read" << m_path << ":" << problem;
        return Found::Failed;
    }

    Copy copy;
    // An empty or short file also lands here as Damaged.
    if (newest(file, &copy) < 0) {
        qCWarning(lcHandOver).noquote() << m_path << "is damaged; what it held is lost";
        return Found::Damaged;
    }
    const QByteArray boot = BootClock::instance()->bootId();
    // An unknown boot identity counts as another boot, so no records are returned.
    if (boot.isEmpty() || copy.bootId != boot)
        return Found::OtherBoot;
    *records = copy.records;
    return Found::ThisBoot;
}

bool HandOverFile::write(quint16 kind, const QByteArray &data)
{
    // One tracker shared by every HandOverFile of the process, so repeated failures are reported
    // through a single state.
    static WriteHealth health(lcHandOver, QStringLiteral("the hand-over state"));
    QString problem;
    const int fd = OwnFolder::openOwnFile(m_path, &problem);
    if (fd < 0)
        return health.report(false, m_path + QStringLiteral(": ") + problem);

    bool ok = false;
    {
        // The lock lives in this block so it is released before close(fd) below; being exclusive,
        // it keeps read() and other writers out while the copy is rebuilt.
        const FileLock lock(fd, LOCK_EX);
        QByteArray file;
        struct stat status;
        if (!lock.locked() || ::fstat(fd, &status) != 0) {
            problem = qt_error_string(errno);
        } else if (status.st_nlink != 1) {
            // Another name of the same file may be anything of this account.
            problem = QStringLiteral("the file has other names (hard links)");
        } else if (status.st_size < FileSize && !writeAll(fd, QByteArray(FileSize, '\0'), 0)) {
            // Made whole now, so that no later update needs a block of its own.
            problem = qt_error_string(errno);
        } else if (!readAll(fd, &file)) {
            problem = qt_error_string(errno);
        } else {
            Copy copy;
            const int index = newest(file, &copy);
            const QByteArray boot = BootClock::instance()->bootId();
            // Records of another boot are dropped rather than carried forward, so the new copy
            // holds only this boot's facts and the update.
            Records records = copy.bootId == boot ? copy.records : Records();
            // Removing a kind that is not there changes no record but still writes a new copy.
            if (data.isEmpty())
                records.remove(kind);
            else
                records.insert(kind, data);
            // Example: sequences 5 at offset 0 and 4 at 2048 give index 0, so sequence 6 goes to
            // 2048; with no whole copy, sequence 1 goes to offset 0.
            const QByteArray bytes = build(index < 0 ? 1 : copy.sequence + 1, boot, records);
            if (bytes.isEmpty())
                problem = QStringLiteral("the records do not fit");
            else if (!writeAll(fd, bytes, off_t(index == 0 ? CopySize : 0)))
                problem = qt_error_string(errno);
            else
                ok = true;
        }
    }
    ::close(fd);
    // Every path reports to health, success included, and write returns what report returns.
    return health.report(ok, ok ? QString() : m_path + QStringLiteral(": ") + problem);
}
