/*
 * Wraps the recipient table in a QSqlTableModel that writes each field change to the database at
 * once and exposes the columns as roles from Qt::UserRole on. Every editing call (addUser,
 * updateUser, delUser, removeAll) ends with select(), so the cached rows are dropped and read
 * again after each change, whether or not it succeeded. The calls that take a row first go through
 * isRow, which fetches pages until that row is loaded or the table has no more.
 */
#include "models/listmodelemailuser.h"

#include "database/database.h"
#include "database/tablerolenames.h"
#include "log/logcategories.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The column holding the address; addUser, updateUser and get all read or write it by this name.
const char kUserField[] = "user";

} // namespace

ListModelEMailUser::ListModelEMailUser(QObject *parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(Database::tableName(Database::TableEMailUser));
    // Set before the first select: with OnFieldChange, each setData is written to the table
    // straight away, with no submit step.
    setEditStrategy(QSqlTableModel::OnFieldChange);
    select();
}

ListModelEMailUser::~ListModelEMailUser() = default;

QVariant ListModelEMailUser::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Role Qt::UserRole + i reads column i of the same row as display data, e.g. UserRole + 2
    // gives column 2; a role past the last column makes an invalid index and so returns no value.
    if (role >= Qt::UserRole)
        return QSqlTableModel::data(this->index(index.row(), role - Qt::UserRole), Qt::DisplayRole);
    return QSqlTableModel::data(index, role);
}

bool ListModelEMailUser::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role >= Qt::UserRole)
        return QSqlTableModel::setData(this->index(index.row(), role - Qt::UserRole), value, Qt::EditRole);
    return QSqlTableModel::setData(index, value, role);
}

QHash<int, QByteArray> ListModelEMailUser::roleNames() const
{
    return tableRoleNames(database().record(tableName()));
}

bool ListModelEMailUser::isRow(int row)
{
    // rowCount counts only fetched rows, so a row further down needs pages fetched first; a
    // negative row skips the loop and fails the check below.
    while (row >= rowCount() && canFetchMore())
        fetchMore();
    return row >= 0 && row < rowCount();
}

void ListModelEMailUser::addUser(const QString &user)
{
    QSqlRecord row = record();
    // The id is left out of the insert, so the database assigns it.
    row.setGenerated(QStringLiteral("id"), false);
    row.setValue(QStringLiteral("dateTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    row.setValue(QLatin1String(kUserField), user);
    if (!insertRecord(-1, row))
        qCWarning(lcModels, "cannot add a recipient: %s", qPrintable(lastError().text()));
    // Reading again after success or failure keeps the list equal to the stored rows.
    select();
}

void ListModelEMailUser::updateUser(int row, const QString &user)
{
    if (!isRow(row))
        return;
    const int column = fieldIndex(QLatin1String(kUserField));
    // Goes to the base setData with the real column, not through this class's role mapping.
    if (!QSqlTableModel::setData(index(row, column), user, Qt::EditRole))
        qCWarning(lcModels, "cannot change row %d: %s", row, qPrintable(lastError().text()));
    select();
}

void ListModelEMailUser::delUser(int row)
{
    if (!isRow(row))
        return;
    if (!removeRow(row))
        qCWarning(lcModels, "cannot remove row %d: %s", row, qPrintable(lastError().text()));
    select();
}

QVariant ListModelEMailUser::get(int row)
{
    if (!isRow(row))
        return QVariant();
    return record(row).value(QLatin1String(kUserField));
}

void ListModelEMailUser::removeAll()
{
    QSqlQuery query(database());
    // A plain delete also reaches rows the model has not fetched, which removeRow could not.
    if (!query.exec(QStringLiteral("delete from %1;").arg(tableName())))
        qCWarning(lcModels, "cannot remove the recipients: %s", qPrintable(query.lastError().text()));
    select();
}
