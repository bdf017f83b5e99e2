/*
 * Writes and reads the link request as one LinkWanted record of the hand-over file. ask() builds
 * the record and read() parses it, so both depend on the same layout: the version at offset 0, the
 * process id at offset 1 and the asking time at offset 9. read() accepts the record only when the
 * file belongs to this boot and the size and version both match.
 */
#include "handover/linkrequest.h"

#include "handover/handoverfile.h"
#include "platform/bootclock.h"

#include <QtEndian>

#include <unistd.h>

namespace {

// The record: version, then the process id and the moment it asked, each as
// a signed 64-bit little-endian number.
constexpr quint8 Version = 1;
// One version byte and two 8-byte numbers: 1 + 8 + 8 = 17.
constexpr int Size = 17;

} // namespace

bool LinkRequest::ask(const QString &dataRoot)
{
    QByteArray bytes(Size, '\0');
    bytes[0] = char(Version);
    qToLittleEndian<qint64>(qint64(::getpid()), bytes.data() + 1);
    qToLittleEndian<qint64>(BootClock::instance()->msSinceBoot(), bytes.data() + 9);
    return HandOverFile(HandOverFile::pathIn(dataRoot)).write(HandOverFile::LinkWanted, bytes);
}

bool LinkRequest::read(const QString &dataRoot, LinkRequest *request)
{
    HandOverFile::Records records;
    if (HandOverFile(HandOverFile::pathIn(dataRoot)).read(&records) != HandOverFile::Found::ThisBoot)
        return false;
    const QByteArray bytes = records.value(HandOverFile::LinkWanted);
    // A record of another size or version is treated as no request at all, and *request is left
    // untouched.
    if (bytes.size() != Size || quint8(bytes.at(0)) != Version)
        return false;
    request->pid = qFromLittleEndian<qint64>(bytes.constData() + 1);
    request->askedMs = qFromLittleEndian<qint64>(bytes.constData() + 9);
    return true;
}
