#pragma once

#include "platform/clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class AlarmPrivate;
class AlarmRecord;

// The list of current UPS alarms and events. Every alarm of the program enters
// through here: a code that newly enters the list is stored in the alarm table
// and mailed; events leave the list by themselves about 11 s after they were
// raised. Only codes are kept; texts are made when shown or mailed.
//
// Codes: 0-21 are the status codes of AlarmCode; a UPS fault is
// group << 16 | bit (group 1 or 2, bit 0-207); fault code + 500 is the same
// fault cleared ("Returned from: " and the fault's text).
class Alarm : public QObject
{
    Q_OBJECT
#ifndef TOLVANE_SERVICE
    Q_PROPERTY(int alarmNum READ alarmNum NOTIFY alarmNumChanged)
#endif
public:
    enum AlarmCode {
        CommLost = 0,
        CommNormal = 1,
        MainsFault = 2,
        MainsNormal = 3,
        BattVolLow = 4,
        BattVolNormal = 5,
        BypassSupply = 6,
        RecSupply = 7,
        UPSFault = 8,
        UPSNormal = 9,
        Online = 10,
        Standby = 11,
        SelfTest = 12,
        SelfTestFinished = 13,
        InPowerOff = 14,
        NotInPowerOff = 15,
        BuzzerOn = 16,
        BuzzerOff = 17,
        BoostOrBuck = 18,
        BoostOrBuckReturn = 19,
        OnBoost = 20,
        OnBuck = 21,
    };
    Q_ENUM(AlarmCode)

    // Receiver of the text of each code that newly enters the list, to be
    // mailed. The program hands it to its mail service when it starts (the
    // list knows nothing of mail); without a receiver nothing is mailed.
    using MailSink = std::function<void(const QString &text)>;

    static Alarm *instance();
    ~Alarm() override;

    // The text of a code in the current language; empty when the code has none.
    QString alarmText(int code) const;
    // Fault texts by full code (0x10000 + n, 0x20000 + n); empty when none.
    QString faultTextGroup1(int code) const;
    QString faultTextGroup2(int code) const;

    // Codes currently listed, in list order.
    QList<int> alarmCodes() const;

    // Removes every listed code that came from the UPS's status or fault
    // reports (everything but CommLost and CommNormal) without a table row
    // or a mail; used when the link forgets what the UPS told it. The times
    // they were listed at are kept for keepAlarm.
    void removeUpsAlarms();

    // Lists a code again without a table row or a mail: the UPS reports a
    // condition that was listed before the link was lost and never ended.
    // It keeps the time it was first listed at when removeUpsAlarms took it
    // off. True when the code is listed afterwards, false when it has no text.
    bool keepAlarm(int code);

    // Rows of the alarm table that the database did not take wait (see
    // AlarmRows) and are tried again every few seconds. The program takes
    // the UPS link: the rows the program that held it could not store yet
    // become this one's and are added to `record` (they are part of what it
    // left). The program lets go of the link: its waiting rows are left to
    // the program that takes it next.
    void takeWaitingRows(AlarmRecord *record);
    void leaveWaitingRows();

    // The program takes the UPS link: the list becomes the alarms that the
    // record holds as raised and not ended, each with the time it was raised
    // at, without a table row or a mail; pending events are dropped. The
    // first reports of the UPS are then compared with it (see
    // Megatec::resume).
    void resume(const AlarmRecord &record);

#ifndef TOLVANE_SERVICE
    int alarmNum() const;
    Q_INVOKABLE QVariantList allAlarm() const;
    // Empties the whole list.
    void clearAlarm();
#endif

    // Time source of the list (item times, event expiry); tests replace it.
    void setClock(const Clock &clock);   // an empty function restores the system clock
    void setMailSink(const MailSink &sink); // an empty function mails nothing

public slots:
    bool addAlarm(int code);
    void delAlarm(int code);
    void addEvent(int code);
    void onTimerEvent();

#ifndef TOLVANE_SERVICE
signals:
    void alarmNumChanged();
#endif

private:
    Alarm();
    Q_DISABLE_COPY(Alarm)
    AlarmPrivate *d;
    friend class AlarmPrivate;
};
