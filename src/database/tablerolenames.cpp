/*
 * Builds the role-name table that the table models hand to their views, one entry per record
 * column.
 */
#include "database/tablerolenames.h"

#include <QSqlField>

QHash<int, QByteArray> tableRoleNames(const QSqlRecord &record)
{
    QHash<int, QByteArray> roles;
    // An empty record gives an empty map; column 2 becomes role Qt::UserRole + 2.
    for (int column = 0; column < record.count(); ++column)
        roles.insert(Qt::UserRole + column, record.fieldName(column).toUtf8());
    return roles;
}
