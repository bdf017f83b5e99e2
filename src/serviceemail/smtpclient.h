#pragma once

#include "serviceemail/mailmessage.h"

#include <QObject>
#include <QString>

class SmtpClientPrivate;

// Delivers one mail over SMTP with libcurl, driven on the Qt event loop through
// curl's multi interface (socket notifiers and a timer, no thread of its own).
//
// Configure the client, then call send() once. The outcome always arrives later
// from the event loop, as exactly one of the signals below, never from inside
// send(). Server certificates and host names are verified against the system's
// trust store, or against the CA bundle that SSL_CERT_FILE names when it is set.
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

    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    void setServer(const QString &host, int port, Encryption encryption);
    // Log in with these credentials; without a call the mail goes out without logging in.
    void setCredentials(const QByteArray &user, const QByteArray &password);
    // Time allowed to connect (including greeting and TLS set-up) and for the whole mail.
    void setTimeouts(int connectMs, int totalMs);

    // Starts delivering message. Recipients whose address is unsafe or not
    // ASCII (see MailHeaders::isSafeAddress) are skipped with a log line; such
    // a sender address, an unsafe sender name, or no recipient left, fails the
    // mail with sendingFailed() without any connection.
    void send(const MailMessage &message);

    // After connectionFailed(): true when the server could not be reached or
    // dropped the connection before taking the mail (a fault that may pass),
    // false when the server settings are unusable or libcurl is missing.
    bool serverUnreachable() const;

signals:
    void connectionFailed();      // no connection, lost connection or time-out
    void encryptionFailed();      // TLS or STARTTLS failed, or the certificate is not trusted
    void authenticationFailed();  // the server refused the login
    void sendingFailed();         // the server refused the sender, every recipient or the message
    void finished();              // the server took the message

private:
    Q_DISABLE_COPY(SmtpClient)
    SmtpClientPrivate *d;
    friend class SmtpClientPrivate;
};
