#pragma once

#include "serviceemail/mailmessage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MailSpoolPrivate;

// A mail that waits for the server, as the spool keeps it: everything but the
// sender, which each attempt takes from the settings in force.
struct SpooledMail {
    enum Kind { AlarmMail, ReportMail };
    Kind kind = AlarmMail;
    MailMessage message;      // "To" recipients, texts, attachments, its Date (when it was made) and Message-ID
    QStringList remaining;    // recipients still to reach
    bool reachedSome = false; // the server took it for a recipient already
};

// Keeps the mails of this program that no server has taken yet in a small
// file, so that they outlive the program: a stop, a kill, a crash, a power
// loss. The desktop program and the service of one data root may both send
// mail at the same time, so each program has a file of its own in the spool
// folder, named after an owner id made at open(), and holds an flock on the
// owner's lock file for as long as it runs:
//
//     <owner>.owner    the lock file, held while the owner runs
//     <owner>.spool    its waiting mails (JSON), replaced as a whole
//     <owner>.damaged  a spool file that could not be read, set aside
//
// takeOver() hands the mails of every owner that is gone (its lock is free)
// to the program that calls it. The folder's own lock (take-over.lock) keeps
// the owners' comings and goings apart: a lock file is made and taken under
// it, and an owner's files are taken over and removed under it, so a mail is
// taken by one program only; and the taker has written the mails into its own
// file before the old one goes, so none is lost. A mail may go out twice only
// when a program ends between the server's acceptance and the next write of
// its file.
class MailSpool
{
public:
    MailSpool();
    // Lets the lock go. The file stays: its mails wait for the next program.
    ~MailSpool();
    MailSpool(const MailSpool &) = delete;
    MailSpool &operator=(const MailSpool &) = delete;

    // Makes the folder (one level, the account's own, 0700) unless it is
    // there and becomes an owner in it; program begins the owner id. False
    // with the reason when the folder cannot be used.
    bool open(const QString &folder, const QString &program, QString *problem);
    bool isOpen() const;
    // This owner's spool file.
    QString filePath() const;

    // Replaces this owner's file with mails (owner-only, synced with its
    // folder); no mail leaves no file.
    bool write(const QList<SpooledMail> &mails, QString *problem);

    // For each owner that is gone: keep receives its mails and the file they
    // came from and returns whether they are safe now (written to this
    // owner's file); only then are the old owner's files removed. A spool
    // file that cannot be read is set aside as <owner>.damaged (with the time
    // when that name is taken) with a log line, and its owner's lock goes.
    // Gives up for now, with a log line, when the folder's lock stays taken
    // for two seconds.
    void takeOver(const std::function<bool(const QList<SpooledMail> &, const QString &)> &keep);

    // At an end with no mail left: the lock file goes too.
    void close();

    // The file's form: {"format": 1, "mails": [...]}, each mail an object of
    // kind, date (milliseconds since the epoch), messageId, subject, body, to,
    // remaining, reachedSome and attachments (fileName, contentType, data as
    // base64).
    static QByteArray encode(const QList<SpooledMail> &mails);
    // False with the reason for anything else, also for one bad mail.
    static bool decode(const QByteArray &data, QList<SpooledMail> *mails, QString *problem);

private:
    MailSpoolPrivate *d;
};
