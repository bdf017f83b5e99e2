/*
 * Tests SmtpClient against a set of SmtpTestServer processes, each started with options that make
 * it a plain, TLS, authenticating, silent, deferring or refusing server, plus a QTcpServer that
 * drops every connection. The helper deliver() connects all outcome signals and calls send(). It
 * checks that no signal comes from inside send() and that exactly one comes afterwards. Each test
 * then compares the client's Result, and what the server recorded (envelope, headers, body,
 * attachments, events), with the expected values. initTestCase makes the certificates and points
 * SSL_CERT_FILE at the test CA before any client runs, and init() clears every server's record
 * before each test.
 */
#include "common/smtptestserver.h"
#include "common/testsupport.h"
#include "serviceemail/smtpclient.h"

#include <QJsonArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Name of the test CA file inside the temporary certificate folder; it is appended to
// m_certificates.path().
const char kCa[] = "/ca.pem";

// Turns a JSON array of address strings, such as the server's "rcpt_tos", into a list; a value
// that is not an array gives an empty list.
QStringList addresses(const QJsonValue &value)
{
    QStringList result;
    for (const QJsonValue &item : value.toArray())
        result << item.toString();
    return result;
}

// Fixed sender name and address; only the recipients, subject and body vary. The default body ends
// with the same signature the service appends.
MailMessage message(const QStringList &recipients, const QString &subject = QStringLiteral("UPS Alarm"),
                    const QString &body = QStringLiteral("Mains failure\r\n\t\t\t\tFrom Wendra"))
{
    MailMessage mail;
    mail.senderName = QStringLiteral("Tolvane");
    mail.senderAddress = QStringLiteral("ups@example.org");
    mail.recipients = recipients;
    mail.subject = subject;
    mail.body = body;
    return mail;
}

// What the client should greet with: the machine's fully qualified name as
// hostname(1) gives it (its full name, else its own name when that is
// qualified), else the address literal of its end of a connection to 127.0.0.1.
QString expectedGreeting()
{
    // Tries hostname --fqdn first and plain hostname second. A name counts only if the process
    // ended normally with code 0 within 10 s and the name holds a dot; a bare "box" from both
    // falls back to the address literal.
    for (const QStringList &arguments : {QStringList{"--fqdn"}, QStringList()}) {
        QProcess hostname;
        hostname.start(QStringLiteral("hostname"), arguments);
        // waitForFinished fails when hostname cannot be started, so ran stays false and the next
        // form or the fallback is used.
        const bool ran = hostname.waitForFinished(10000) && hostname.exitStatus() == QProcess::NormalExit
            && hostname.exitCode() == 0;
        // trimmed() drops the newline hostname prints after the name.
        const QString name = QString::fromLocal8Bit(hostname.readAllStandardOutput()).trimmed();
        if (ran && name.contains(QLatin1Char('.')))
            return name;
    }
    return QStringLiteral("[127.0.0.1]");
}

// What a strict reader of the mail objects to.
QStringList defects(const QJsonObject &mail)
{
    QStringList result;
    // A mail without a "defects" entry gives an empty list, which the tests compare against as "no
    // defects".
    for (const QJsonValue &defect : mail.value(QStringLiteral("defects")).toArray())
        result << defect.toString();
    return result;
}

} // namespace

class TestSmtpClient : public QObject
{
    Q_OBJECT
private:
    // QHash::value gives nullptr for a name with no server, such as the empty name in
    // endsInOneFailureSignal, where the caller then picks an unused port.
    SmtpTestServer *server(const QString &name) { return m_servers.value(name); }

    // Sends mail and returns the names of the signals the client emitted: none
    // may come from inside send(), exactly one afterwards.
    QStringList deliver(SmtpClient &client, const MailMessage &mail, const QStringList &envelope = QStringList())
    {
        QStringList emitted;
        // The lambdas capture the local list by reference; they are disconnected before deliver
        // returns, so none can write to it afterwards.
        connect(&client, &SmtpClient::finished, this, [&emitted]() { emitted << "finished"; });
        connect(&client, &SmtpClient::connectionFailed, this, [&emitted]() { emitted << "connectionFailed"; });
        connect(&client, &SmtpClient::encryptionFailed, this, [&emitted]() { emitted << "encryptionFailed"; });
        connect(&client, &SmtpClient::authenticationFailed, this,
                [&emitted]() { emitted << "authenticationFailed"; });
        connect(&client, &SmtpClient::sendingFailed, this, [&emitted]() { emitted << "sendingFailed"; });
        // An empty envelope is passed when the caller gives none; sessionCarriesSeveralMessages
        // passes a list to limit the recipients.
        client.send(mail, envelope);
        // Anything in the list at this point was emitted synchronously inside send().
        if (!emitted.isEmpty())
            return {QStringLiteral("emitted inside send()")};
        // qWaitFor runs the event loop for up to 20 s until the first outcome signal arrives.
        if (!QTest::qWaitFor([&emitted]() { return !emitted.isEmpty(); }, 20000))
            return {QStringLiteral("no outcome within 20 s")};
        // Nothing may follow the first outcome; there is no event to wait
        // for, so the event loop only runs for a moment.
        QTest::qWait(50);
        // Removes only this object's connections to the client, so a later deliver() on the same
        // client starts with a fresh list.
        disconnect(&client, nullptr, this, nullptr);
        return emitted;
    }

    // Holds the CA and the server key pairs for the whole run; QTemporaryDir removes the folder
    // when the test object is destroyed.
    QTemporaryDir m_certificates;
    // Servers are children of this object and are keyed by the names used in the data rows.
    QHash<QString, SmtpTestServer *> m_servers;
    QTcpServer m_dropping;  // closes every connection before the greeting

private slots:
    void initTestCase()
    {
        // The mail library is loaded by the first mail, not before.
        QVERIFY(!TestSupport::libraryMapped("libcurl"));
        // The folder must exist before makeCertificates writes the CA, the trusted pair and the
        // untrusted pair into it.
        QVERIFY(m_certificates.isValid());
        const QString dir = m_certificates.path();
        QVERIFY(SmtpTestServer::makeCertificates(dir));
        // The test CA becomes the trusted root for the client, which is why the "untrusted" pair
        // fails verification; it is set here, before any client runs.
        qputenv("SSL_CERT_FILE", (dir + kCa).toLocal8Bit());
        // Command-line options for a certificate that chains to the test CA; the untrusted pair
        // below does not.
        const QStringList trusted = {"--cert", dir + "/server.pem", "--key", dir + "/server.key"};
        const QStringList untrusted = {"--cert", dir + "/untrusted.pem", "--key", dir + "/untrusted.key"};
        // Each name maps to one server's command line. The patterns pick which sender, recipient
        // or message text the server defers or refuses, and the auth password holds a blank and a
        // colon.
        const QHash<QString, QStringList> options = {
            {"plain", {"--refuse-sender", "^refused", "--refuse-rcpt", "^refused", "--refuse-data", "Refuse me"}},
            {"starttls", QStringList{"--tls", "starttls"} + trusted},
            {"implicit", QStringList{"--tls", "implicit"} + trusted},
            {"auth", QStringList{"--tls", "starttls", "--auth", QString::fromUtf8("account@example.org:p\xc3\xa4ss w:rd")}
                         + trusted},
            {"untrustedStarttls", QStringList{"--tls", "starttls"} + untrusted},
            {"untrustedImplicit", QStringList{"--tls", "implicit"} + untrusted},
            {"silent", {"--silent"}},
            // "Later" and "never" at each step of a mail, chosen by the addresses and the text.
            {"stages", {"--defer-sender", "^later", "--refuse-sender", "^refused", "--defer-rcpt", "^later",
                        "--refuse-rcpt", "^refused", "--defer-data", "Later please", "--refuse-data", "Refuse me"}},
            {"deferConnect", {"--defer-connect"}},
            {"refuseConnect", {"--refuse-connect"}},
        };
        // All servers are started first and only then waited for, so their start-ups overlap.
        for (auto it = options.cbegin(); it != options.cend(); ++it) {
            auto *smtp = new SmtpTestServer(this);
            smtp->start(it.value());
            m_servers.insert(it.key(), smtp);
        }
        for (SmtpTestServer *smtp : qAsConst(m_servers))
            QVERIFY(smtp->waitReady());
        // Listens on a free local port; tellsLaterFromNever reads it back with serverPort().
        QVERIFY(m_dropping.listen(QHostAddress::LocalHost));
        connect(&m_dropping, &QTcpServer::newConnection, this, [this]() {
            // Drains every pending connection; abort() resets the socket without sending anything,
            // so the client meets a closed connection before any greeting.
            while (QTcpSocket *socket = m_dropping.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });
    }

    void init()
    {
        // Each test then sees only its own mails in the size checks on mails().
        for (SmtpTestServer *smtp : qAsConst(m_servers))
            smtp->clear();
    }

    void deliversInEveryMode_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("tls");

        // The last column is what the server reports under "tls" for the session that carried the
        // mail.
        QTest::newRow("plain") << "plain" << int(SmtpClient::NoEncryption) << false << "none";
        QTest::newRow("starttls") << "starttls" << int(SmtpClient::StartTls) << false << "starttls";
        QTest::newRow("implicit tls") << "implicit" << int(SmtpClient::ImplicitTls) << false << "implicit";
        QTest::newRow("login over starttls") << "auth" << int(SmtpClient::StartTls) << true << "starttls";
    }

    void deliversInEveryMode()
    {
        QFETCH(QString, serverName);
        QFETCH(int, encryption);
        QFETCH(bool, login);
        QFETCH(QString, tls);
        SmtpTestServer *smtp = server(serverName);

        SmtpClient client;
        // The encryption mode is held as int in the data table and converted back to the enum
        // here.
        client.setServer(QStringLiteral("127.0.0.1"), smtp->port(), SmtpClient::Encryption(encryption));
        if (login)
            client.setCredentials("account@example.org", QString::fromUtf8("p\xc3\xa4ss w:rd").toLocal8Bit());
        const QString body = QStringLiteral("Mains failure\r\n\t\t\t\tFrom Wendra");
        QCOMPARE(deliver(client, message({"one@example.org", "two@example.org"}, "UPS Alarm", body)),
                 QStringList{"finished"});

        QCOMPARE(smtp->mails().size(), 1);
        const QJsonObject mail = smtp->mails().first();
        QCOMPARE(mail.value("tls").toString(), tls);
        QCOMPARE(mail.value("mail_from").toString(), QStringLiteral("ups@example.org"));
        QCOMPARE(addresses(mail.value("rcpt_tos")), QStringList({"one@example.org", "two@example.org"}));
        // The From header is the name directly followed by the address in angle brackets; To joins
        // the recipients with a comma and a blank.
        QCOMPARE(SmtpTestServer::header(mail, "From"), QStringLiteral("Tolvane<ups@example.org>"));
        QCOMPARE(SmtpTestServer::header(mail, "To"), QStringLiteral("one@example.org, two@example.org"));
        QCOMPARE(SmtpTestServer::header(mail, "Subject"), QStringLiteral("UPS Alarm"));
        // The Date header must parse as RFC 2822, and the Message-ID must end in the sender
        // address's domain.
        QVERIFY(QDateTime::fromString(SmtpTestServer::header(mail, "Date"), Qt::RFC2822Date).isValid());
        QVERIFY(SmtpTestServer::header(mail, "Message-ID").endsWith("@example.org>"));
        QCOMPARE(SmtpTestServer::body(mail), body.toUtf8());
        QCOMPARE(defects(mail), QStringList());
        // The EHLO name must match what expectedGreeting derives from this machine.
        QCOMPARE(mail.value("ehlo").toString(), expectedGreeting());
        if (login) {
            QCOMPARE(mail.value("auth").toObject().value("login").toString(), QStringLiteral("account@example.org"));
            QCOMPARE(mail.value("auth").toObject().value("password").toString(), QString::fromUtf8("p\xc3\xa4ss w:rd"));
        } else {
            // Without credentials the client must not try to log in at all.
            QVERIFY(smtp->events("auth").isEmpty());
        }
    }

    void endsInOneFailureSignal_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("timesOut");  // short time-outs only where they are the point

        const QString host = QStringLiteral("127.0.0.1");
        const QString name = QStringLiteral("Tolvane");
        const QString sender = QStringLiteral("ups@example.org");
        const QStringList to = {"one@example.org"};
        const QString subject = QStringLiteral("UPS Alarm");
        // Enum values held as int so they fit the int column of the table.
        const int plain = SmtpClient::NoEncryption, starttls = SmtpClient::StartTls, tls = SmtpClient::ImplicitTls;

        // An empty server name means no server: the client is sent to
        // SmtpTestServer::unusedPort(), and no connection count is checked.
        QTest::newRow("closed port") << "" << host << plain << false << name << sender << to << subject
                                     << "connectionFailed" << false << false;
        QTest::newRow("silent server") << "silent" << host << plain << false << name << sender << to << subject
                                       << "connectionFailed" << true << true;
        // The implicit TLS server waits for a handshake while the plain client waits for a
        // greeting, so only the short time-outs end the attempt.
        QTest::newRow("plain client at implicit tls") << "implicit" << host << plain << false << name << sender << to
                                                      << subject << "connectionFailed" << false << true;
        QTest::newRow("no server address") << "" << "" << plain << false << name << sender << to << subject
                                           << "connectionFailed" << false << false;
        // A host with a path is rejected without any connection to the plain server, so its
        // connection count stays zero.
        QTest::newRow("server address with a path") << "plain" << "127.0.0.1/x" << plain << false << name << sender
                                                    << to << subject << "connectionFailed" << false << false;
        // StartTls is required but the plain server offers no STARTTLS; login is on so the check
        // below can show no credentials went out.
        QTest::newRow("no starttls offered") << "plain" << host << starttls << true << name << sender << to << subject
                                             << "encryptionFailed" << true << false;
        QTest::newRow("implicit tls at plain server") << "plain" << host << tls << false << name << sender << to
                                                      << subject << "encryptionFailed" << true << false;
        QTest::newRow("untrusted starttls") << "untrustedStarttls" << host << starttls << true << name << sender << to
                                            << subject << "encryptionFailed" << true << false;
        QTest::newRow("untrusted implicit tls") << "untrustedImplicit" << host << tls << true << name << sender << to
                                                << subject << "encryptionFailed" << false << false;
        // The "auth" server takes only its own password, so "wrong" ends in authenticationFailed
        // after encryption is in place.
        QTest::newRow("wrong password") << "auth" << host << starttls << true << name << sender << to << subject
                                        << "authenticationFailed" << true << false;
        QTest::newRow("sender refused") << "plain" << host << plain << false << name << "refused@example.org" << to
                                        << subject << "sendingFailed" << true << false;
        // Both recipients match the plain server's refusal pattern, so nothing is left to send the
        // message to.
        QTest::newRow("every recipient refused")
            << "plain" << host << plain << false << name << sender
            << QStringList{"refused1@example.org", "refused2@example.org"} << subject << "sendingFailed" << true << false;
        QTest::newRow("message refused") << "plain" << host << plain << false << name << sender << to << "Refuse me"
                                         << "sendingFailed" << true << false;
        // These rows carry CR or LF in the sender, an empty or non-ASCII sender, and end in
        // sendingFailed with no connection, so the client rejects them before it connects.
        QTest::newRow("sender address with CR LF")
            << "plain" << host << plain << false << name << "ups@example.org>\r\nRCPT TO:<x@example.org" << to
            << subject << "sendingFailed" << false << false;
        QTest::newRow("sender name with LF") << "plain" << host << plain << false << "Tolvane\nBcc: x@example.org"
                                             << sender << to << subject << "sendingFailed" << false << false;
        QTest::newRow("empty sender address") << "plain" << host << plain << false << name << "" << to << subject
                                              << "sendingFailed" << false << false;
        QTest::newRow("non-ASCII sender address") << "plain" << host << plain << false << name
                                                  << QString::fromUtf8("j\xc3\xbcrgen@example.org") << to << subject
                                                  << "sendingFailed" << false << false;
        // Every recipient is unusable: empty, carrying CR LF, or with a blank inside, so nothing
        // is left to send and no connection is made.
        QTest::newRow("no usable recipient")
            << "plain" << host << plain << false << name << sender
            << QStringList{"", "x@example.org\r\nBcc: y@example.org", "a b@example.org"} << subject << "sendingFailed"
            << false << false;
    }

    void endsInOneFailureSignal()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, host);
        QFETCH(int, encryption);
        QFETCH(bool, login);
        QFETCH(QString, senderName);
        QFETCH(QString, sender);
        QFETCH(QStringList, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, outcome);
        QFETCH(bool, connects);
        SmtpTestServer *smtp = server(serverName);

        SmtpClient client;
        // With no server for the row, a port nothing listens on gives the connection failure.
        client.setServer(host, smtp ? smtp->port() : SmtpTestServer::unusedPort(),
                         SmtpClient::Encryption(encryption));
        QFETCH(bool, timesOut);
        // A busy machine must not turn a TLS or login failure into a time-out.
        client.setTimeouts(timesOut ? 1000 : 15000, timesOut ? 2000 : 30000);
        if (login)
            client.setCredentials("account@example.org", "wrong");
        MailMessage mail = message(recipients, subject);
        mail.senderName = senderName;
        mail.senderAddress = sender;
        // Rows that set a sender name or address override the helper's defaults here.
        QCOMPARE(deliver(client, mail), QStringList{outcome});

        if (smtp) {
            QVERIFY(smtp->mails().isEmpty());
            // connections() > 0 tells whether the client got as far as opening a connection, which
            // must match the row's connects column.
            QCOMPARE(smtp->connections() > 0, connects);
            // Credentials never leave before encryption is in place.
            if (outcome == QLatin1String("encryptionFailed"))
                QVERIFY(smtp->events("auth").isEmpty());
        }
    }

    // A server's 4xx means "later", its 5xx "never", at every step; a lost or
    // silent connection may pass too. The result says why, in the server's
    // words or in plain ones.
    void tellsLaterFromNever_data()
    {
        QTest::addColumn<QString>("serverName");  // "dropping": closes before the greeting
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<QString>("reason");
        // Recipients expected in Result.deferred: the ones the server put off.
        QTest::addColumn<QStringList>("deferred");

        const QString sender = QStringLiteral("ups@example.org");
        const QStringList to = {"one@example.org"};
        const QString subject = QStringLiteral("UPS Alarm");
        // The reason column is a substring that must occur in Result.reason; temporary is true for
        // 4xx answers and false for 5xx.
        QTest::newRow("421 greeting") << "deferConnect" << sender << to << subject << "connectionFailed" << true
                                      << "the server greeted with \"421 4.3.2" << QStringList();
        QTest::newRow("554 greeting") << "refuseConnect" << sender << to << subject << "connectionFailed" << false
                                      << "the server greeted with \"554 5.3.2" << QStringList();
        QTest::newRow("451 at MAIL") << "stages" << "later@example.org" << to << subject << "sendingFailed" << true
                                     << "the server answered MAIL <later@example.org> with \"451 4.3.0"
                                     << QStringList();
        QTest::newRow("550 at MAIL") << "stages" << "refused@example.org" << to << subject << "sendingFailed"
                                     << false << "with \"550 5.7.1" << QStringList();
        QTest::newRow("451 at every RCPT") << "stages" << sender << QStringList{"later1@example.org", "later2@example.org"}
                                           << subject << "sendingFailed" << true
                                           << "refused every recipient (the last with \"451 4.7.1"
                                           << QStringList{"later1@example.org", "later2@example.org"};
        // One refused and one put off: the result is still temporary, since the one put off can be
        // tried again, and only it is listed as deferred.
        QTest::newRow("451 and 550 at RCPT") << "stages" << sender
                                             << QStringList{"refused@example.org", "later@example.org"} << subject
                                             << "sendingFailed" << true << "refused every recipient"
                                             << QStringList{"later@example.org"};
        QTest::newRow("550 at every RCPT") << "stages" << sender << QStringList{"refused@example.org"} << subject
                                           << "sendingFailed" << false << "refused every recipient (the last with \"550"
                                           << QStringList();
        // The subject picks the DATA answer: "Later please" gets a 4xx and "Refuse me" a 5xx from
        // the "stages" server.
        QTest::newRow("451 after DATA") << "stages" << sender << to << "Later please" << "sendingFailed" << true
                                        << "the server refused the message with \"451 4.3.0" << QStringList();
        QTest::newRow("554 after DATA") << "stages" << sender << to << "Refuse me" << "sendingFailed" << false
                                        << "the server refused the message with \"554 5.6.0" << QStringList();
        // The dropping server gives no reply code, yet the failure counts as temporary.
        QTest::newRow("closed before the greeting") << "dropping" << sender << to << subject << "connectionFailed"
                                                    << true
                                                    << "the server closed the connection while the client waited "
                                                       "for its greeting"
                                                    << QStringList();
        // The "1 s" in the reason comes from the 1000 ms time-out the test sets for the silent
        // server.
        QTest::newRow("silent server") << "silent" << sender << to << subject << "connectionFailed" << true
                                       << "the server did not answer within 1 s while the client waited for its greeting"
                                       << QStringList();
    }

    void tellsLaterFromNever()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, sender);
        QFETCH(QStringList, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, outcome);
        QFETCH(bool, temporary);
        QFETCH(QString, reason);
        QFETCH(QStringList, deferred);

        SmtpClient client;
        client.setServer(QStringLiteral("127.0.0.1"),
                         serverName == "dropping" ? m_dropping.serverPort() : server(serverName)->port(),
                         SmtpClient::NoEncryption);
        if (serverName == "silent")
            client.setTimeouts(1000, 5000);
        MailMessage mail = message(recipients, subject);
        mail.senderAddress = sender;
        QCOMPARE(deliver(client, mail), QStringList{outcome});
        const SmtpClient::Result &result = client.result();
        QCOMPARE(result.temporary, temporary);
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        // The reason must be plain words, with no system error numbers.
        QVERIFY(!result.reason.contains("errno"));
        QCOMPARE(result.deferred, deferred);
        // Nothing got through in any row, so delivered stays empty.
        QVERIFY(result.delivered.isEmpty());
        if (serverName != "dropping")
            QVERIFY(server(serverName)->mails().isEmpty());
    }

    // Several messages over one connection, as mail servers pass mail; a
    // recipient put off or refused does not keep the message from the others.
    void sessionCarriesSeveralMessages()
    {
        SmtpTestServer *smtp = server("stages");
        // Allocated on the heap so the test can destroy it at a chosen point and then watch for
        // its QUIT.
        auto *session = new SmtpClient;
        SmtpClient &client = *session;
        client.setServer(QStringLiteral("127.0.0.1"), smtp->port(), SmtpClient::NoEncryption);
        QCOMPARE(deliver(client, message({"one@example.org"}, "First")), QStringList{"finished"});
        // The first message opens the connection; the later ones must reuse it.
        QVERIFY(!client.result().reusedConnection);
        // Of three recipients, one is accepted, one put off and one refused; the message still
        // goes out, so the outcome is finished.
        QCOMPARE(deliver(client, message({"one@example.org", "later@example.org", "refused@example.org"}, "Second")),
                 QStringList{"finished"});
        QCOMPARE(client.result().delivered, QStringList{"one@example.org"});
        QCOMPARE(client.result().deferred, QStringList{"later@example.org"});
        QCOMPARE(client.result().refused, QStringList{"refused@example.org"});
        // Result.replies keeps each recipient's server reply, here the 4xx for the one put off.
        QVERIFY(client.result().replies.value("later@example.org").startsWith("451 4.7.1"));
        QVERIFY(client.result().reusedConnection);
        // Only to the one put off, with the "To" line of the whole mail.
        QCOMPARE(deliver(client, message({"one@example.org", "two@example.org"}, "Third"), {"two@example.org"}),
                 QStringList{"finished"});
        // Three messages with one accepted recipient each, so the count is 3.
        QCOMPARE(client.deliveredCount(), 3);

        // All three messages went over one connection.
        QCOMPARE(smtp->connections(), 1);
        QStringList subjects;
        for (const QJsonObject &mail : smtp->mails())
            subjects << mail.value("subject").toString();
        QCOMPARE(subjects, QStringList({"First", "Second", "Third"}));
        QCOMPARE(addresses(smtp->mails().at(2).value("rcpt_tos")), QStringList{"two@example.org"});
        QCOMPARE(SmtpTestServer::header(smtp->mails().at(2), "To"), QStringLiteral("one@example.org, two@example.org"));

        // The session ends politely.
        QVERIFY(smtp->events("quit").isEmpty());
        delete session;
        // Destroying the client ends the session with QUIT; the server's record of it is awaited
        // for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(smtp->events("quit").size(), 1, 5000);
    }

    // A server that fell silent between two messages does not hold the
    // program for long when the session says goodbye.
    void goodbyeToASilentServerIsShort()
    {
        // A private server, since suspend() and kill() must not touch the shared ones.
        SmtpTestServer smtp;
        smtp.start();
        QVERIFY(smtp.waitReady());
        QElapsedTimer clock;
        {
            SmtpClient client;
            client.setServer(QStringLiteral("127.0.0.1"), smtp.port(), SmtpClient::NoEncryption);
            QCOMPARE(deliver(client, message({"one@example.org"})), QStringList{"finished"});
            smtp.suspend();
            // The clock starts just before the client's destructor runs at the closing brace, so
            // the elapsed time measures only its goodbye to the suspended server.
            clock.start();
        }
        // The goodbye must take under 4 s even though the server no longer answers.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        smtp.kill();
    }

    // The mail library, once loaded, stays: a client's code (libcurl's
    // resolver thread) may still run after the client is gone.
    void mailLibraryStaysLoaded()
    {
        SmtpTestServer *smtp = server("starttls");
        // Two rounds, each with a fresh client destroyed before the library check, so the library
        // stays loaded past more than one client.
        for (int round = 0; round < 2; ++round) {
            {
                SmtpClient client;
                client.setServer(QStringLiteral("127.0.0.1"), smtp->port(), SmtpClient::StartTls);
                QCOMPARE(deliver(client, message({"one@example.org"})), QStringList{"finished"});
            }
            QVERIFY(TestSupport::libraryMapped("libcurl"));
        }
        QCOMPARE(smtp->mails().size(), 2);
    }

    void refusedRecipientDoesNotStopTheOthers()
    {
        SmtpTestServer *smtp = server("plain");
        SmtpClient client;
        client.setServer(QStringLiteral("127.0.0.1"), smtp->port(), SmtpClient::NoEncryption);
        // Two addresses the server accepts, two it refuses, one with an injected CR LF and Bcc,
        // and one non-ASCII one the client must drop.
        const QStringList to = {"one@example.org", "refused1@example.org", "x@example.org\r\nBcc: evil@example.org",
                                "two@example.org", "refused2@example.org",
                                QString::fromUtf8("j\xc3\xbcrgen@example.org")};
        QCOMPARE(deliver(client, message(to)), QStringList{"finished"});

        QCOMPARE(smtp->mails().size(), 1);
        const QJsonObject mail = smtp->mails().first();
        QCOMPARE(addresses(mail.value("rcpt_tos")), QStringList({"one@example.org", "two@example.org"}));
        // Only the two addresses the server refuses reach RCPT and are refused there; the client
        // never sends the injected and the non-ASCII ones.
        QCOMPARE(smtp->events("refused").size(), 2);
        // The injected Bcc text appears nowhere in the raw message.
        QVERIFY(!SmtpTestServer::raw(mail).contains("evil"));
        // The To header keeps the addresses the server refused but leaves out the two the client
        // dropped.
        QCOMPARE(SmtpTestServer::header(mail, "To"),
                 QStringLiteral("one@example.org, refused1@example.org, two@example.org, refused2@example.org"));
        QCOMPARE(defects(mail), QStringList());
    }

    void keepsTextsAndAttachmentsExact_data()
    {
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("fromHeader");  // decoded
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("longestLine");  // of the header: 78 where blanks allow it, 76 for encoded words

        const QString signature = QStringLiteral("\r\n\t\t\t\tFrom Wendra");
        // A long ASCII name and subject that must be folded at blanks to 78 characters.
        QTest::newRow("long ASCII name and subject")
            << QStringLiteral("Server room ").repeated(100).trimmed()
            << QStringLiteral("Server room ").repeated(100).trimmed() + "<ups@example.org>"
            << QStringLiteral("DC bus over voltage, ").repeated(60).trimmed() << "Alarm" + signature << 78;
        // The name contains commas, so it is quoted in the From header.
        QTest::newRow("long quoted name") << QStringLiteral("Hall 2, UPS ").repeated(120).trimmed()
                                          << "\"" + QStringLiteral("Hall 2, UPS ").repeated(120).trimmed()
                                                 + "\"<ups@example.org>"
                                          << "Daily Report" << "Report" + signature << 78;
        // A single 1200-character word has no blank to fold at, so it must travel as encoded words
        // of at most 76 characters.
        QTest::newRow("one word past 998") << "Tolvane" << "Tolvane<ups@example.org>"
                                           << QString(1200, QLatin1Char('x')) << "Alarm" + signature << 76;

        // These rows only need the 998-character hard limit on header lines.
        QTest::newRow("empty name") << "" << "<ups@example.org>" << "Test E-Mail"
                                    << "This is a test E-Mail!\r\n\t\t\t\tFrom Wendra" << 998;
        QTest::newRow("name with comma") << "Tolvane, Hall 2" << "\"Tolvane, Hall 2\"<ups@example.org>"
                                         << "Daily Report" << "UPS daily report.\r\n\t\t\t\tFrom Wendra" << 998;
        // The body holds a bare LF, a lone CR, leading dots, trailing blanks and a literal "=3D",
        // all of which must arrive byte for byte.
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zentrale \xc3\x9c" "berwachung")
                                   << QString::fromUtf8("Zentrale \xc3\x9c" "berwachung <ups@example.org>")
                                   << QString::fromUtf8("\xd0\x90\xd0\xb2\xd0\xb0\xd1\x80\xd0\xb8\xd1\x8f \xe7\x94\xb5"
                                                        "\xe6\xba\x90 \xf0\x9f\x94\x8b ")
                                          .repeated(4)
                                   << QString::fromUtf8("\xd0\x9d\xd0\xb5\xd1\x82 \xd1\x81\xd0\xb5\xd1\x82\xd0\xb8 \n"
                                                        "lone CR\r.leading dot\r\n.\r\ntrailing blanks \t \r\n"
                                                        "=3D\r\n\t\t\t\tFrom Wendra")
                                   << 998;
    }

    void keepsTextsAndAttachmentsExact()
    {
        QFETCH(QString, senderName);
        QFETCH(QString, fromHeader);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(int, longestLine);
        SmtpTestServer *smtp = server("starttls");

        QByteArray workbook;
        // Bytes i * 7 % 256, e.g. i = 37 gives 259 % 256 = 3; as 7 and 256 share no factor, every
        // byte value appears within each 256 bytes.
        for (int i = 0; i < 5000; ++i)
            workbook += char(i * 7 % 256);
        MailMessage mail = message({"one@example.org"}, subject, body);
        mail.senderName = senderName;
        mail.attachments << MailAttachment{QStringLiteral("record.xlsx"), "application/octet-stream", workbook};
        // The moment the mail was made, whenever it goes out.
        mail.date = QDateTime(QDate(2024, 3, 9), QTime(2, 41, 18));

        SmtpClient client;
        // Connects by host name rather than by address literal.
        client.setServer(QStringLiteral("localhost"), smtp->port(), SmtpClient::StartTls);
        QCOMPARE(deliver(client, mail), QStringList{"finished"});

        QCOMPARE(smtp->mails().size(), 1);
        const QJsonObject received = smtp->mails().first();
        // The decoded From must equal the expected text, including the quoting for names with
        // commas.
        QCOMPARE(received.value("from").toString(), fromHeader);
        QCOMPARE(defects(received), QStringList());
        QCOMPARE(received.value("subject").toString(), subject);
        QCOMPARE(SmtpTestServer::body(received), body.toUtf8());
        const QJsonArray attachments = received.value("attachments").toArray();
        QCOMPARE(attachments.size(), 1);
        const QJsonObject attachment = attachments.first().toObject();
        QCOMPARE(attachment.value("filename").toString(), QStringLiteral("record.xlsx"));
        QCOMPARE(attachment.value("content_type").toString(), QStringLiteral("application/octet-stream"));
        // The attachment arrives base64 encoded and must decode to the original bytes.
        QCOMPARE(QByteArray::fromBase64(attachment.value("data").toString().toLatin1()), workbook);

        // The message travels as 7-bit text; header lines with encoded words stay short.
        const QByteArray raw = SmtpTestServer::raw(received);
        // The header block ends at the first empty line.
        const QByteArray headerBlock = raw.left(raw.indexOf("\r\n\r\n"));
        // Every byte of the whole message, attachment included, must be 7-bit.
        for (char c : raw)
            QVERIFY(uchar(c) < 0x80);
        for (QByteArray line : headerBlock.split('\n')) {
            // Lines are split at LF and a trailing CR is dropped, so the length counts only the
            // line's content.
            line.chop(line.endsWith('\r') ? 1 : 0);
            if (line.contains("=?UTF-8?"))
                QVERIFY2(line.trimmed().size() <= 76, line.constData());
            // The sender's address may stand after the last word of a name.
            const int address = line.endsWith("<ups@example.org>") ? int(qstrlen("<ups@example.org>")) : 0;
            // The row's limit applies to the From and Subject lines and to continuation lines
            // starting with a blank; every line keeps the 998 hard limit.
            if (line.startsWith("From:") || line.startsWith("Subject:") || line.startsWith(' '))
                QVERIFY2(line.size() <= longestLine + address, line.constData());
            QVERIFY2(line.size() <= 998, line.constData());
        }
        // The Date header equals mail.date in RFC 2822 form, so the mail's own date is used rather
        // than the time it was sent.
        QCOMPARE(SmtpTestServer::header(received, "Date"), mail.date.toString(Qt::RFC2822Date));
    }
};

TOLVANE_TEST_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
