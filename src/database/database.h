#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Opens Qt's default SQLite connection on <data root>/data/wendra.db and
// creates the system's five tables. Components name a table by its id.
class Database : public QObject
{
    Q_OBJECT
public:
    enum TableType {
        TableDeviceData = 0,
        TableAlarm = 1,
        TableScheduleTask = 2,
        TableEMailUser = 3,
        TableLogSelfTest = 4,
    };

    static Database *instance();
    static QString tableName(int id);

    void init();

private:
    Database();
    Q_DISABLE_COPY(Database)
};

// A connection of its own to a database file, for work on a thread other than
// the GUI thread: a Qt connection may only be used on the thread that made it,
// so this one is made, used and dropped on the calling thread. Queries on it
// must be gone before it is.
class DatabaseConnection
{
public:
    // Opens `fileName` (the default connection's file, taken on the GUI thread).
    explicit DatabaseConnection(const QString &fileName);
    ~DatabaseConnection();

    // Open, or not open (with a warning) when the file could not be opened.
    QSqlDatabase database() const;

private:
    Q_DISABLE_COPY(DatabaseConnection)
    QString m_name;
};
