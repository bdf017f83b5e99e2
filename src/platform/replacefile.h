#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace ReplaceFile {

// Writes content to path through a new file beside it (mode from the start,
// synced to the disk) and a rename: a reader never sees half a file, a failed
// write leaves the old file as it was, and whatever lay at path, a link among
// them, is replaced, never written through. With syncFolder the folder is
// synced after the rename too, so that a power loss keeps the new file. The
// temporary file is named path followed by tempSuffix and six random
// characters. False with the reason on failure.
bool write(const QString &path, const QByteArray &content, mode_t mode, QString *problem,
           bool syncFolder = false, const QString &tempSuffix = QStringLiteral("."));

} // namespace ReplaceFile
