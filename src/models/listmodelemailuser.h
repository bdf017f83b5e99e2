#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QVariant>

// The editable list of mail recipients: the table email_user on the default
// database connection. Every change is written at once and the table is read
// again, so the list always shows the stored rows.
class ListModelEMailUser : public QSqlTableModel
{
    Q_OBJECT
public:
    explicit ListModelEMailUser(QObject *parent = nullptr);
    ~ListModelEMailUser() override;

    // Roles from Qt::UserRole on name the table's columns (see tableRoleNames).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void addUser(const QString &user);
    Q_INVOKABLE void updateUser(int row, const QString &user);
    Q_INVOKABLE void delUser(int row);
    Q_INVOKABLE QVariant get(int row);

    // Removes every recipient (also rows not fetched yet).
    void removeAll();

private:
    bool isRow(int row);
};
