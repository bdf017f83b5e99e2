#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>

class ServiceShutdownPrivate;
class ShutdownLink;

// Turns a mains failure or a low battery reported by the UPS into a timed
// shutdown of the machine. One countdown in seconds: shortly before its end it
// can tell the UPS to switch its output off after a delay; at its end it can
// run the user's command file, record the open windows and power the machine
// off. Mains return cancels a countdown that a fault started; a countdown from
// startShutdown (the scheduler's power-off task) runs to its end.
//
// A program that takes the UPS link while the alarm record says the mains has
// failed (or the battery runs low with it) goes on with the countdown of the
// program that held the link before, from the stored time of the failure:
// its UPS-off commands, command file and power-off fall when that program's
// would have (no later), and a moment that has passed comes at once, the end
// only once the UPS still reports the fault. A UPS-off command whose moment
// has passed goes out only when the UPS does not report its output switching
// off already, so that it is never sent again later than it was.
class ServiceShutdown : public QObject
{
    Q_OBJECT
#ifndef TOLVANE_SERVICE
    Q_PROPERTY(bool wendraOffEnable READ wendraOffEnable WRITE setWendraOffEnable)
    Q_PROPERTY(int mainFaultOffTime READ mainFaultOffTime WRITE setMainFaultOffTime)
    Q_PROPERTY(int battLowOffTime READ battLowOffTime WRITE setBattLowOffTime)
    Q_PROPERTY(int mainFaultOffCap READ mainFaultOffCap WRITE setMainFaultOffCap)
    Q_PROPERTY(int shutdownMode READ shutdownMode WRITE setShutdownMode)
    Q_PROPERTY(bool autoSaveEnable READ autoSaveEnable WRITE setAutoSaveEnable)
    Q_PROPERTY(bool upsOffEnable READ upsOffEnable WRITE setUpsOffEnable)
    Q_PROPERTY(int upsOffTime READ upsOffTime WRITE setUpsOffTime)
    Q_PROPERTY(int execEnable READ execEnable WRITE setExecEnable)
    Q_PROPERTY(int execTime READ execTime WRITE setExecTime)
    Q_PROPERTY(QString execFile READ execFile WRITE setExecFile)
    Q_PROPERTY(bool osOffEnable READ osOffEnable WRITE setOsOffEnable)
#endif
public:
    static ServiceShutdown *instance();

    // Talks to the UPS through DevComm (created here if it does not exist yet).
    explicit ServiceShutdown(QObject *parent = nullptr);
    // Talks to the UPS through `link`, which it does not take over.
    explicit ServiceShutdown(ShutdownLink *link, QObject *parent = nullptr);
    ~ServiceShutdown() override;

    // Starts the one-second tick; device data is judged from construction on.
    void start();
    // A countdown of `minutes` (0: 10 seconds) that mains return does not
    // cancel; ignored while a countdown runs.
    void startShutdown(int minutes);
    // The link was stopped on purpose (handed over to the desktop program):
    // the UPS status now reads clear, which cancels a countdown that a fault
    // started, as mains return does. A lost link does not come here.
    void linkStopped();

    // Time source of the countdown's continuation; tests replace it.
    void setClock(const Clock &clock); // an empty function restores the system clock

#ifndef TOLVANE_SERVICE
    bool wendraOffEnable() const;
    void setWendraOffEnable(bool enable);
    int mainFaultOffTime() const;
    void setMainFaultOffTime(int minutes);
    int battLowOffTime() const;
    void setBattLowOffTime(int minutes);
    int mainFaultOffCap() const;
    void setMainFaultOffCap(int percent);
    int shutdownMode() const;
    void setShutdownMode(int mode);
    bool autoSaveEnable() const;
    void setAutoSaveEnable(bool enable);
    bool upsOffEnable() const;
    void setUpsOffEnable(bool enable);
    int upsOffTime() const;
    void setUpsOffTime(int minutes);
    int execEnable() const;
    void setExecEnable(int enable);
    int execTime() const;
    void setExecTime(int minutes);
    QString execFile() const;
    void setExecFile(const QString &file);
    bool osOffEnable() const;
    void setOsOffEnable(bool enable);
#endif

signals:
    void shutdownStarted(int sec);
    void shutdownTimeChanged(int sec);

public slots:
    void onSettingsChanged();
    void onDevDataChanged();
    void onTimerTimeout();

private:
    Q_DISABLE_COPY(ServiceShutdown)
    ServiceShutdownPrivate *d;
    friend class ServiceShutdownPrivate;
};
