#pragma once

#include "serviceemail/mailmessage.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class SmtpClientPrivate;

// Delivers mails over one SMTP session with libcurl, driven on the Qt event
// loop through curl's multi interface (socket notifiers and a timer, no thread
// of its own).
//
// Configure the client, then call send() for one message; when its outcome has
// come, send() the next: the messages go over the same connection as long as
// the server keeps it (as mail servers pass mail among themselves), and the
// connection is closed politely (QUIT) when the client is deleted. The outcome
// of a message always arrives later from the event loop, as exactly one of the
// signals below, never from inside send(); result() then tells the details.
// Server certificates and host names are verified against the system's trust
// store, or against the CA bundle that SSL_CERT_FILE names when it is set.
//
// The client greets the server (EHLO) with the machine's fully qualified name,
// or with the address literal of the local end ("[127.0.0.1]") when the machine
// has none; the look-ups this takes run on a pool thread before connecting.
class SmtpClient : public QObject
{
    Q_OBJECT
public:
    enum Encryption {
        NoEncryption = 0,  // plain SMTP, STARTTLS never tried
        StartTls = 1,      // plain connection upgraded by STARTTLS; the upgrade is required
        ImplicitTls = 2,   // TLS from the first byte
    };
    Q_ENUM(Encryption)

    enum Outcome { Delivered, ConnectionFailed, EncryptionFailed, AuthenticationFailed, SendingFailed };
    Q_ENUM(Outcome)

    // What became of one message. A server answer of 4xx means "later", 5xx
    // "never": a temporary failure (and a connection that could not be made or
    // was lost) may pass, a permanent one will not.
    struct Result {
        Outcome outcome = ConnectionFailed;
        bool temporary = false;  // the failure may pass: the message may be tried again later
        QStringList delivered;   // recipients the server took the message for
        QStringList deferred;    // recipients the server refused for now (4xx at RCPT)
        QStringList refused;     // recipients the server refused for good (5xx at RCPT)
        QHash<QString, QString> replies;  // a deferred or refused recipient: the server's reply
        QString reason;          // why it failed, as a log line can say it; empty when delivered
        bool reusedConnection = false;  // it went over a connection that an earlier message opened
    };

    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    void setServer(const QString &host, int port, Encryption encryption);
    // Log in with these credentials; without a call the mail goes out without logging in.
    void setCredentials(const QByteArray &user, const QByteArray &password);
    // Time allowed to connect (including greeting and TLS set-up; it also
    // bounds the wait for any one reply) and for each whole message.
    void setTimeouts(int connectMs, int totalMs);

    // Starts delivering message to envelope (the "To" recipients when empty),
    // while no other message is on its way. Recipients whose address is unsafe
    // or not ASCII (see MailHeaders::isSafeAddress) are skipped with a log line;
    // such a sender address, an unsafe sender name, or no recipient left, fails
    // the message with sendingFailed() without any connection.
    void send(const MailMessage &message, const QStringList &envelope = QStringList());

    // Whether a message is on its way.
    bool isBusy() const;
    // Whether the server has answered anything in this session yet.
    bool hasHeardServer() const;
    // Messages the server took in this session.
    int deliveredCount() const;
    // The outcome of the last message, once its signal has come.
    const Result &result() const;

signals:
    void connectionFailed();      // no connection, lost connection, time-out, or 4xx before the mail
    void encryptionFailed();      // TLS or STARTTLS failed, or the certificate is not trusted
    void authenticationFailed();  // the server refused the login
    void sendingFailed();         // the server refused the sender, every recipient or the message
    void finished();              // the server took the message for at least one recipient

private:
    Q_DISABLE_COPY(SmtpClient)
    SmtpClientPrivate *d;
    friend class SmtpClientPrivate;
};
