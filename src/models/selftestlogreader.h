#pragma once

#include <QString>
#include <QVariantMap>

// Reads the sample file that the UPS link writes while a self-test runs:
// <data root>/data/self_test/<start time as yyyyMMddhhmmss>.txt, one line per
// sample with the elapsed seconds, the load and the battery capacity,
// separated by commas. The self-test history model uses it to fill the curve
// map that the page draws ("time", "load" and "battCap": lists of the field
// texts, entries at the same index from the same line).
class SelfTestLogReader
{
public:
    // The sample file of a test that started at dateTime, given as the
    // history table stores it ("yyyy-MM-dd hh:mm:ss"); empty when the text is
    // no such date-time.
    static QString logPath(const QString &dataRoot, const QString &dateTime);

    // The largest sample file read. A test writes at most one short line a
    // second for at most 99 minutes, under 100 KiB; a larger file is broken
    // or not a sample file. Within the cap even the densest file is read in
    // a small part of a second, so the page never stalls on one.
    static constexpr qint64 MaxLogSize = 1024 * 1024;

    // Replaces the three lists in curves with the samples of the file. Lines
    // with fewer than three fields add nothing; fields after the third are
    // ignored; line ends are dropped. False, with curves unchanged, when the
    // file cannot be opened, or (with a warning) is not a regular file (a
    // link, a FIFO, a device: none is opened or waited for) or is larger than
    // MaxLogSize.
    static bool readLog(const QString &path, QVariantMap *curves);

    // logPath below the settings store's data root, then readLog. An invalid
    // dateTime opens no file.
    static bool readTestLog(const QString &dateTime, QVariantMap *curves);
};
