#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One mail as the SMTP client sends it: envelope, header texts, a UTF-8 body
// and any attachments.
struct MailAttachment {
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

struct MailMessage {
    QString senderName;
    QString senderAddress;
    QStringList recipients;  // "To" recipients, in this order
    QString subject;
    QString body;
    QList<MailAttachment> attachments;
    QDateTime date;       // when the mail was made (its Date); invalid: when it goes out
    QByteArray messageId; // "<...>", the same in every attempt; empty: a new one per attempt
};

// Header texts of a mail. Everything returned here is 7-bit ASCII: non-ASCII
// words travel as RFC 2047 encoded words, folded so that no header line grows
// past 76 characters because of them. ASCII texts are folded at their blanks
// so that lines stay within 78 characters where a blank allows it; a text
// whose lines would still pass 998 characters travels as encoded words.
namespace MailHeaders {

// True when the address may stand in the envelope and in a header: not empty,
// printable ASCII only (the client offers no SMTPUTF8), no white space and no
// angle bracket.
bool isSafeAddress(const QString &address);

// True when the display name holds no control character (CR, LF, TAB, DEL...).
bool isSafeName(const QString &name);

// The text as one or more encoded words ("=?UTF-8?B?...?="), separated by
// CR LF SP. firstLineUsed: characters already on the first line.
QByteArray encodedWords(const QString &text, int firstLineUsed);

// The unstructured header text for the subject: ASCII folded at its blanks,
// else encoded words.
QByteArray subject(const QString &text, int firstLineUsed);

// The sender text: the name, "<", the address and ">" with no blank between.
// A name of plain words stays as it is, one with special characters becomes a
// quoted string, a non-ASCII one encoded words, followed by a blank (an
// encoded word must end before white space).
QByteArray mailbox(const QString &name, const QString &address, int firstLineUsed);

// A new message id, "<" unique "@" the sender's domain (or localhost) ">".
QByteArray newMessageId(const QString &senderAddress);

// The complete header lines (without line ends) that the client adds to the
// MIME structure: From, To, Subject, Date (the message's date in the local
// zone, else now) and Message-ID (the message's, else a new one).
QList<QByteArray> headerLines(const MailMessage &message, const QStringList &recipients, const QDateTime &now);

} // namespace MailHeaders
