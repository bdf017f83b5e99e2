#pragma once

#include "platform/windowlist.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The closed-windows record: the titles of the visible top-level windows by
// class name, written as an indented JSON object before the machine is shut
// down.
namespace WindowRecord {

// Longest class name and title kept, in UTF-16 code units.
constexpr int ClassNameLimit = 127;
constexpr int TitleLimit = 255;

// Cuts text to at most limit code units without splitting a surrogate pair.
QString cut(const QString &text, int limit);

// Groups the windows' titles by class name, each cut to its limit, in list
// order; a window with an empty class name or title is left out.
QMap<QString, QStringList> collect(const QVector<WindowInfo> &windows);

// The record as UTF-8 JSON text: members sorted by class name (UTF-16 code
// units), four spaces per level, one member or element per line.
QByteArray toJson(const QMap<QString, QStringList> &record);

// Records the windows open now in the file at path, replacing it as a whole.
// Returns false, with a log line, when the file cannot be written.
bool save(const QString &path);

} // namespace WindowRecord
