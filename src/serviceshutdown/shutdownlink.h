#pragma once

#include <QObject>

class AlarmRecord;
struct UpsData;

// What the shutdown countdown needs of the UPS link: the UPS data block, the
// online flag, the UPS-off command, the data signal and the news that the
// program takes the link. In the programs it is DevComm (see
// DevCommShutdownLink); tests put a recording stand-in here.
class ShutdownLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual UpsData *upsData() = 0;
    virtual bool isOnline() const = 0;
    // shutdown true: switch the UPS output off after `time` minutes;
    // false: cancel that.
    virtual void setShutdown(bool shutdown, int time) = 0;

signals:
    void devDataChanged();
    // The program takes the link, going on from this alarm record.
    void linkTaken(const AlarmRecord &record);
};

// The link as the programs have it: DevComm, created on first use.
class DevCommShutdownLink : public ShutdownLink
{
public:
    explicit DevCommShutdownLink(QObject *parent = nullptr);

    UpsData *upsData() override;
    bool isOnline() const override;
    void setShutdown(bool shutdown, int time) override;
};
