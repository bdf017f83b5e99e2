#pragma once

#include <QByteArray>
#include <QStringList>

// The values of an INI file that QSettings cannot read safely.
//
// QSettings reads a value written as "@Variant(...)" or "@DateTime(...)" with
// QDataStream, which believes the bytes it is given: a list that claims a
// thousand million elements throws std::bad_alloc, a picture wants the GUI,
// a list of lists nests without end, a time zone names a file, and a
// date-time in a time zone without its zone crashes the next write. Neither
// program writes such a value but a number, a text or a date, so any other is
// damage (a hand edit, a broken disk) and is better taken as missing. The
// file is read here the way QSettings reads it, so that exactly the values it
// would hand to QDataStream are looked at; a value is kept when QSettings
// reads it safely and writes back what it read, as it does with every plain
// value it writes itself.
namespace UnreadableValues {

struct Scan
{
    // The file's bytes without the entries of the unreadable values (each
    // entry's own bytes go; the line it stood on stays, empty).
    QByteArray text;
    // Their keys as QSettings names them ("group/name"), each once, in the
    // order of the file.
    QStringList keys;
};

Scan remove(const QByteArray &data);

} // namespace UnreadableValues
