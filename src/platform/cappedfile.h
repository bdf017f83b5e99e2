#pragma once

#include <QByteArray>
#include <QString>

class QLoggingCategory;

// Reads a small file whose name anyone may have put something else behind:
// it never follows a link in the file's own name, never waits (a FIFO without
// a writer, a device), takes nothing but a regular file, and reads no more
// than its cap whatever size the file claims (/dev/zero and the files below
// /proc claim none).
class CappedFile
{
public:
    enum Result {
        Read,     // content holds the whole file
        Missing,  // there is no such file
        Refused,  // not a regular file (a link, a FIFO, a device, a folder ...); problem says which
        TooLarge, // longer than maxSize bytes; content is empty
        Failed,   // it could not be opened or read; problem says why
    };

    static Result read(const QString &path, qint64 maxSize, QByteArray *content, QString *problem);

    // read(), true only when the file was read. A file that is there but was
    // not read (not a regular file, or too long) gets a warning in category,
    // naming it as `what` ("Self-test log"); a missing or unreadable one none.
    static bool readOrWarn(const QString &path, qint64 maxSize, QByteArray *content, const QLoggingCategory &category,
                           const char *what);
};
