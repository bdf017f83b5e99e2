#pragma once

#include <QByteArray>
#include <QHash>
#include <QSqlRecord>

// The role scheme of the table models: role Qt::UserRole + i names column i of
// the table record with its field name (UTF-8), and nothing else.
QHash<int, QByteArray> tableRoleNames(const QSqlRecord &record);
