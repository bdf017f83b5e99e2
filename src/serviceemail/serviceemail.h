#pragma once

#include "platform/clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ListModelEMailUser;
class ServiceEMailPrivate;

// Sends every mail of the program over SMTP: alarm mails, the daily report and
// (desktop) the test mail. Keeps the mail settings, runs the one-second timer of
// the daily report while mail and the report are both switched on, and reports
// the end of each mail.
//
// Mails wait in a queue and go out in the order they were made, one after
// another over one SMTP session (several messages per connection); in the
// desktop program each ends in exactly one of emailFailed() and
// emailFinished(), emitted from the event loop. Each attempt uses the mail
// settings in force, and a change of them tries the waiting mails at once.
// A server answer of 4xx means "later", 5xx "never", at every step: a
// recipient refused for good is skipped and the others still get the mail; a
// mail that the server could not take for a while (no connection, time-out,
// connection lost, 4xx) waits, with every mail behind it, and is tried again
// after each of the retry delays, the last repeated, until an attempt fails
// when the mail is two hours old (counted from its Date, by the clock of
// setClock()); then it is given up with a log line. A new mail does not wait
// for the retry timer: it is tried at once, and the waiting mails go ahead of
// it over the same session if the server takes mail again; if it does not,
// the waits stay as they were. The test mail is not tried again. Of the mails
// that the server cannot take, at most 200 are held: beyond that the oldest
// waiting alarm mail is dropped (it ends in emailFailed()). Every mail carries
// the moment it was made as its Date. Recipients that do not follow the
// address rule (mailaddress.h) are skipped, and a sender address that does not
// follow the sender rule fails every mail.
//
// The alarm and report mails that the server has not taken yet are kept in
// the program's spool file below the data root (mailspool.h), written when a
// mail is queued and whenever the queue changes, so that a stop, a kill or a
// power loss loses none. At the end of the program (aboutToQuit) the mail on
// its way gets a few seconds for the server's answer and every waiting mail is
// logged as kept for later. The mails that a program which has ended kept
// (the other program of the data root, or an earlier run) are taken over and
// sent, with their Message-ID and Date, when the object is made, when the
// settings are read again and at each retry.
class ServiceEMail : public QObject
{
    Q_OBJECT
#ifndef TOLVANE_SERVICE
    Q_PROPERTY(bool enable READ enable WRITE setEnable)
    Q_PROPERTY(QString serverAddress READ serverAddress WRITE setServerAddress)
    Q_PROPERTY(int serverPort READ serverPort WRITE setServerPort)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName)
    Q_PROPERTY(QString senderAddress READ senderAddress WRITE setSenderAddress)
    Q_PROPERTY(int encrypt READ encrypt WRITE setEncrypt)
    Q_PROPERTY(bool authEnable READ authEnable WRITE setAuthEnable)
    Q_PROPERTY(QString authAccount READ authAccount WRITE setAuthAccount)
    Q_PROPERTY(QString authPassword READ authPassword WRITE setAuthPassword)
    Q_PROPERTY(bool dailyEnable READ dailyEnable WRITE setDailyEnable)
    Q_PROPERTY(int dailyHour READ dailyHour WRITE setDailyHour)
    Q_PROPERTY(int dailyMinute READ dailyMinute WRITE setDailyMinute)
    Q_PROPERTY(int dailySecond READ dailySecond WRITE setDailySecond)
    // The address rule of the settings page's recipient and account fields
    // (MailAddress::pattern()).
    Q_PROPERTY(QString addressPattern READ addressPattern CONSTANT)
#endif
public:
    static ServiceEMail *instance();
    ~ServiceEMail() override;

    // Mails text to every recipient, while mail is switched on and the
    // recipient table is not empty.
    void sendAlarmEMail(const QString &text);

    // Queues a mail to every recipient of the table (whether mail is switched on
    // is the caller's business), with the signature appended to text and, when
    // attachmentPath is not empty, that file attached under its own name as
    // application/octet-stream (read now; an unreadable file is attached empty,
    // with a log line). Returns false, sending nothing, when there is no recipient.
    bool sendEMailToUsers(const QString &subject, const QString &text, const QString &attachmentPath = QString());

    // The recipients: the user column of email_user in the order the table gives.
    QStringList receivers() const;

    // Time source of the daily report's check; tests replace it. An empty
    // function restores the system clock.
    void setClock(const Clock &clock);

    // Waits before the attempts after one that failed for a while, the last
    // repeated, and the age after which a failed attempt is a mail's last:
    // 10 s, 60 s, 5 min, then every 10 min up to 2 hours, unless set
    // otherwise (tests shorten them).
    void setRetryDelays(const QVector<int> &delaysMs, qint64 giveUpAfterMs);

#ifndef TOLVANE_SERVICE
    bool enable() const;
    QString serverAddress() const;
    int serverPort() const;
    QString senderName() const;
    QString senderAddress() const;
    int encrypt() const;
    bool authEnable() const;
    QString authAccount() const;
    QString authPassword() const;
    bool dailyEnable() const;
    int dailyHour() const;
    int dailyMinute() const;
    int dailySecond() const;
    QString addressPattern() const;

    void setEnable(bool enable);
    void setServerAddress(const QString &address);
    void setServerPort(int port);
    void setSenderName(const QString &name);
    void setSenderAddress(const QString &address);
    void setEncrypt(int encrypt);
    void setAuthEnable(bool enable);
    void setAuthAccount(const QString &account);
    void setAuthPassword(const QString &password);
    void setDailyEnable(bool enable);
    void setDailyHour(int hour);
    void setDailyMinute(int minute);
    void setDailySecond(int second);

    ListModelEMailUser *userModel() const;

    // Mails a test text to the sender's own address, whatever the switch and
    // the recipient table say.
    Q_INVOKABLE void sendTestEMail();

signals:
    void emailFailed(const QString &msg);
    void emailFinished();
#endif

signals:
    // The settings a mail is sent with (switch, sender, server, login)
    // changed, through a property or a reload.
    void mailSettingsChanged();

public slots:
    void onSettingsChanged();
    void onTimerTimeout();
    void onConnectionFailed();
    void onEncryptionFailed();
    void onAuthenticationFailed();
    void onMailFinished();
    void onSendingFailed();

private:
    // The daily report: yesterday's readings as record.xlsx in the data folder,
    // mailed to every recipient.
    void sendDailyReport(const QDate &day);
    bool buildDailyReport(const QDate &day, QByteArray *workbook);

    ServiceEMail();
    Q_DISABLE_COPY(ServiceEMail)
    ServiceEMailPrivate *d;
    friend class ServiceEMailPrivate;
};
