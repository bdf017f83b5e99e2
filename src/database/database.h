#pragma once

#include <QObject>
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
