#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

// A real SMTP server on 127.0.0.1 for the tests. Runs tests/fixtures/smtpserver.py
// "serve" (its header lists the options and what it reports) with Debian's python
// and collects the JSON records it prints. Stops the server when destroyed.
//
//   SmtpTestServer server;
//   server.start({"--tls", "starttls", "--cert", dir + "/server.pem", "--key", dir + "/server.key"});
//   QVERIFY(server.waitReady());
//   ... send to 127.0.0.1:server.port() ...
//   QTRY_COMPARE(server.mails().size(), 1);
class SmtpTestServer : public QObject
{
    Q_OBJECT
public:
    explicit SmtpTestServer(QObject *parent = nullptr);
    ~SmtpTestServer() override;

    // Writes ca.pem, server.pem/.key and untrusted.pem/.key into folder (openssl).
    static bool makeCertificates(const QString &folder);
    // A port of 127.0.0.1 on which nothing listens (just released by the system).
    static quint16 unusedPort();

    // Starts the server with these options; waitReady() waits until it listens.
    void start(const QStringList &options = QStringList());
    bool waitReady(int timeoutMs = 20000);
    quint16 port() const { return m_port; }

    // A server that hangs: the process stops (the system still accepts
    // connections for it) until it is killed. kill() ends it at once; start it
    // again with "--port" to bring it back where it was.
    void suspend();
    void kill();

    // Records in arrival order, all of them or those of one "event" kind.
    QList<QJsonObject> events(const QString &event = QString()) const;
    QList<QJsonObject> mails() const { return events(QStringLiteral("mail")); }
    int connections() const { return events(QStringLiteral("connect")).size(); }
    void clear() { m_events.clear(); }

    // Parts of a "mail" record: the decoded text body, the message as received,
    // and a raw header value (unfolded).
    static QByteArray body(const QJsonObject &mail);
    static QByteArray raw(const QJsonObject &mail);
    static QString header(const QJsonObject &mail, const QString &name);
    // The text bodies of the mails so far, in arrival order.
    QStringList bodies() const;

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
};
