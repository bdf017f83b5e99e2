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
// The program that holds the UPS link keeps its countdown in the hand-over
// state (handover/handoverfile.h), timed on the boot clock. The program that
// takes the link next (the other program, or itself started again) goes on
// with a countdown that was running there in this boot: its UPS-off
// commands, command file and power-off fall when the other program's would
// have (no later), each once; a moment that has passed comes at once, an end
// that has passed only once the UPS still reports the fault. Without a word
// of this boot in that state, the alarm record stands in for it: a failure
// still raised that began in this boot. Anything else starts as a fresh
// start does: the first status of the UPS decides.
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
    // a countdown that a fault started ends here without a word to the UPS,
    // and the hand-over state keeps it for the program that takes the link.
    // A lost link does not come here.
    void linkStopped();

    // The wall clock that the alarm record is read against where the
    // hand-over state says nothing of this boot; tests replace it.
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
