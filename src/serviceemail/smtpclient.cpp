#include "serviceemail/smtpclient.h"

#include "log/logcategories.h"
#include "serviceemail/curllibrary.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <memory>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Outcome { Finished, ConnectionFailed, EncryptionFailed, AuthenticationFailed, SendingFailed };

// What a curl result means for the user. Results missing here (no connection,
// lost connection, time-out, garbled replies) are connection failures.
struct ResultOutcome {
    CURLcode code;
    Outcome outcome;
};
const ResultOutcome kResultOutcomes[] = {
    {CURLE_OK, Outcome::Finished},
    {CURLE_USE_SSL_FAILED, Outcome::EncryptionFailed},
    {CURLE_SSL_CONNECT_ERROR, Outcome::EncryptionFailed},
    {CURLE_PEER_FAILED_VERIFICATION, Outcome::EncryptionFailed},
    {CURLE_SSL_CERTPROBLEM, Outcome::EncryptionFailed},
    {CURLE_SSL_CIPHER, Outcome::EncryptionFailed},
    {CURLE_SSL_CACERT_BADFILE, Outcome::EncryptionFailed},
    {CURLE_SSL_CRL_BADFILE, Outcome::EncryptionFailed},
    {CURLE_SSL_ISSUER_ERROR, Outcome::EncryptionFailed},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, Outcome::EncryptionFailed},
    {CURLE_SSL_INVALIDCERTSTATUS, Outcome::EncryptionFailed},
    {CURLE_SSL_ENGINE_NOTFOUND, Outcome::EncryptionFailed},
    {CURLE_SSL_ENGINE_SETFAILED, Outcome::EncryptionFailed},
    {CURLE_SSL_ENGINE_INITFAILED, Outcome::EncryptionFailed},
    {CURLE_SSL_CLIENTCERT, Outcome::EncryptionFailed},
    {CURLE_LOGIN_DENIED, Outcome::AuthenticationFailed},
    {CURLE_AUTH_ERROR, Outcome::AuthenticationFailed},
};

struct OutcomeSignal {
    Outcome outcome;
    void (SmtpClient::*signal)();
};
const OutcomeSignal kOutcomeSignals[] = {
    {Outcome::Finished, &SmtpClient::finished},
    {Outcome::ConnectionFailed, &SmtpClient::connectionFailed},
    {Outcome::EncryptionFailed, &SmtpClient::encryptionFailed},
    {Outcome::AuthenticationFailed, &SmtpClient::authenticationFailed},
    {Outcome::SendingFailed, &SmtpClient::sendingFailed},
};

// SMTP commands whose refusal means that the server refused the mail.
const QByteArray kMailCommands[] = {QByteArrayLiteral("MAIL"), QByteArrayLiteral("RCPT"), QByteArrayLiteral("DATA")};

const int kDefaultConnectTimeoutMs = 30000;
const int kDefaultTotalTimeoutMs = 120000;

// Server text fit for a log line: printable ASCII, at most 200 characters.
QByteArray printable(const QByteArray &text)
{
    QByteArray result;
    for (char c : text) {
        if (result.size() >= 200)
            break;
        result += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return result;
}

QByteArray printable(const QString &text)
{
    return printable(text.toUtf8());
}

// The host part of the server URL, or empty when host is no host name or address.
QByteArray urlHost(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host)) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol)
            return '[' + address.toString().toLatin1() + ']';
        return address.toString().toLatin1();
    }
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9_\\-]+(\\.[A-Za-z0-9_\\-]+)*\\.?$"));
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty() || !hostName.match(QString::fromLatin1(ace)).hasMatch())
        return QByteArray();
    return ace;
}

// True for a fully qualified domain name: two or more labels of 1 to 63
// letters, digits and inner hyphens.
bool isQualifiedDomain(const QByteArray &name)
{
    const QList<QByteArray> labels = name.split('.');
    if (name.size() > 253 || labels.size() < 2)
        return false;
    for (const QByteArray &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (char c : label) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
        }
    }
    return true;
}

// The machine's fully qualified name: its host name as the resolver gives
// it in full (else the host name itself when that is qualified), or empty
// when it has none. May wait for a look-up.
QByteArray fullyQualifiedName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QByteArray();
    QByteArrayList candidates;
    addrinfo hints = {};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) == 0) {
        if (found && found->ai_canonname)
            candidates << found->ai_canonname;
        freeaddrinfo(found);
    }
    candidates << name;
    for (QByteArray candidate : qAsConst(candidates)) {
        if (candidate.endsWith('.'))
            candidate.chop(1);
        if (isQualifiedDomain(candidate))
            return candidate;
    }
    return QByteArray();
}

// The address literal ("[192.0.2.1]", "[IPv6:2001:db8::1]") of the local end
// of a connection to host, or empty when host cannot be reached. Routing
// picks the local address; no packet is sent. May wait for a look-up.
QByteArray localEndLiteral(const QByteArray &host, int port)
{
    addrinfo hints = {};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return QByteArray();
    QHostAddress local;
    for (const addrinfo *entry = found; entry && local.isNull(); entry = entry->ai_next) {
        const int probe = socket(entry->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            continue;
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        if (::connect(probe, entry->ai_addr, entry->ai_addrlen) == 0
            && getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            local.setAddress(reinterpret_cast<const sockaddr *>(&address));
        close(probe);
    }
    freeaddrinfo(found);
    if (local.protocol() == QAbstractSocket::IPv4Protocol)
        return '[' + local.toString().toLatin1() + ']';
    if (local.protocol() == QAbstractSocket::IPv6Protocol) {
        local.setScopeId(QString());
        return "[IPv6:" + local.toString().toLatin1() + ']';
    }
    return QByteArray();
}

// The machine's fully qualified name, looked up at most once in ten minutes:
// a burst of alarm mails must not wait on the resolver for every mail.
QByteArray knownFullyQualifiedName()
{
    static QMutex mutex;
    static QByteArray name;
    static QElapsedTimer age;
    QMutexLocker locker(&mutex);
    if (!age.isValid() || age.hasExpired(10 * 60 * 1000)) {
        name = fullyQualifiedName();
        age.start();
    }
    return name;
}

// What the client says after EHLO: the machine's fully qualified name, else
// the address literal of the local end; empty when neither is known.
QByteArray greetingName(const QByteArray &host, int port)
{
    const QByteArray name = knownFullyQualifiedName();
    return name.isEmpty() ? localEndLiteral(host, port) : name;
}

// A look-up of the greeting name on a thread of Qt's global pool, and the
// client waiting for it; the client clears itself from here when it goes
// first. The task touches only what it was given and this hand-over (no
// libcurl, no client state), and it can outlive its client but not the
// application object, which waits for the global pool's tasks as it ends.
struct GreetingLookup {
    QMutex mutex;
    SmtpClient *client = nullptr;
};

} // namespace

class SmtpClientPrivate
{
public:
    explicit SmtpClientPrivate(SmtpClient *owner)
        : q(owner)
    {
    }
    ~SmtpClientPrivate();

    bool check(const MailMessage &message, Outcome &failure);
    void lookUpGreeting();
    bool begin(const QByteArray &greeting);
    void finish(Outcome outcome);

    // Event loop side.
    void watchSocket(curl_socket_t socket, int what);
    void setNotifier(curl_socket_t socket, QSocketNotifier::Type type, bool wanted);
    void dropNotifiers(curl_socket_t socket);
    void onActivity(curl_socket_t socket, int mask);
    void readResults();
    Outcome outcomeOf(CURLcode code) const;

    // The SMTP dialogue as curl reports it.
    void onCommand(const QByteArray &line);
    void onReply(const QByteArray &line);

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *userp, void *socketp);
    static int timerCallback(CURLM *multi, long timeoutMs, void *userp);
    static int debugCallback(CURL *easy, curl_infotype type, char *data, size_t size, void *userp);

    struct SocketWatch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    SmtpClient *q;
    QString host;
    int port = 25;
    SmtpClient::Encryption encryption = SmtpClient::NoEncryption;
    bool login = false;
    QByteArray user;
    QByteArray password;
    int connectTimeoutMs = kDefaultConnectTimeoutMs;
    int totalTimeoutMs = kDefaultTotalTimeoutMs;

    bool started = false;
    bool done = false;
    bool unreachable = false;  // the transfer failed short of the server
    bool destroying = false;
    MailMessage message;
    QStringList accepted;      // the usable recipients
    QByteArray lookupHost;     // the server's name or address as the resolver takes it
    std::shared_ptr<GreetingLookup> lookup;
    const CurlLibrary *curl = nullptr;  // set from the start of the transfer on
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    bool easyAdded = false;
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *recipients = nullptr;
    QByteArray url;
    QByteArray mailFrom;
    QByteArray caFile;
    char errorText[CURL_ERROR_SIZE] = {};
    QTimer *timer = nullptr;
    QHash<curl_socket_t, SocketWatch> watches;

    QByteArray command;   // verb of the last command sent
    QByteArray argument;  // its address, for MAIL and RCPT
    bool refused = false;
};

SmtpClientPrivate::~SmtpClientPrivate()
{
    destroying = true;
    if (lookup) {
        QMutexLocker locker(&lookup->mutex);
        lookup->client = nullptr;
    }
    if (curl) {
        if (multi && easy && easyAdded)
            curl->multi_remove_handle(multi, easy);
        if (easy)
            curl->easy_cleanup(easy);
        if (multi)
            curl->multi_cleanup(multi);
        curl->mime_free(mime);
        curl->slist_free_all(headers);
        curl->slist_free_all(recipients);
    }
    for (const SocketWatch &watch : qAsConst(watches)) {
        delete watch.read;
        delete watch.write;
    }
    password.fill('\0');
}

int SmtpClientPrivate::socketCallback(CURL *, curl_socket_t socket, int what, void *userp, void *)
{
    auto *d = static_cast<SmtpClientPrivate *>(userp);
    if (!d->destroying)
        d->watchSocket(socket, what);
    return 0;
}

int SmtpClientPrivate::timerCallback(CURLM *, long timeoutMs, void *userp)
{
    auto *d = static_cast<SmtpClientPrivate *>(userp);
    if (d->destroying)
        return 0;
    // curl must not be called back from here: the timer runs it from the event loop.
    if (timeoutMs < 0)
        d->timer->stop();
    else
        d->timer->start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

int SmtpClientPrivate::debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *userp)
{
    auto *d = static_cast<SmtpClientPrivate *>(userp);
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN)
        return 0;
    const QList<QByteArray> lines = QByteArray::fromRawData(data, int(size)).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (type == CURLINFO_HEADER_OUT)
            d->onCommand(line);
        else
            d->onReply(line);
    }
    return 0;
}

void SmtpClientPrivate::onCommand(const QByteArray &line)
{
    // Only the verb is kept (and the address of MAIL and RCPT): the lines of a
    // login carry credentials and must not be stored or logged.
    const int blank = line.indexOf(' ');
    command = (blank < 0 ? line : line.left(blank)).toUpper();
    argument.clear();
    if (command == "MAIL" || command == "RCPT") {
        const int open = line.indexOf('<');
        const int close = line.indexOf('>', open + 1);
        if (open >= 0 && close > open)
            argument = line.mid(open + 1, close - open - 1);
    }
}

void SmtpClientPrivate::onReply(const QByteArray &line)
{
    if (line.size() < 3 || (line.size() > 3 && line.at(3) != ' '))
        return;  // not the last line of a reply
    bool isNumber = false;
    const int code = line.left(3).toInt(&isNumber);
    if (!isNumber || code < 400)
        return;
    if (std::find(std::begin(kMailCommands), std::end(kMailCommands), command) == std::end(kMailCommands))
        return;
    refused = true;
    if (command == "MAIL")
        qCWarning(lcServiceEMail, "the server refused the sender <%s>: %s", printable(argument).constData(),
                  printable(line).constData());
    else if (command == "RCPT")
        qCWarning(lcServiceEMail, "the server refused the recipient <%s>: %s", printable(argument).constData(),
                  printable(line).constData());
    else
        qCWarning(lcServiceEMail, "the server refused the message: %s", printable(line).constData());
}

bool SmtpClientPrivate::check(const MailMessage &mail, Outcome &failure)
{
    failure = Outcome::SendingFailed;
    if (!MailHeaders::isSafeName(mail.senderName)) {
        qCWarning(lcServiceEMail, "the sender name holds a control character; the mail is not sent");
        return false;
    }
    if (!MailHeaders::isSafeAddress(mail.senderAddress)) {
        qCWarning(lcServiceEMail, "the sender address \"%s\" is empty, not ASCII or not usable; the mail is not sent",
                  printable(mail.senderAddress).constData());
        return false;
    }
    for (const QString &recipient : mail.recipients) {
        if (MailHeaders::isSafeAddress(recipient))
            accepted << recipient;
        else
            qCWarning(lcServiceEMail, "the recipient address \"%s\" is empty, not ASCII or not usable; it is skipped",
                      printable(recipient).constData());
    }
    if (accepted.isEmpty()) {
        qCWarning(lcServiceEMail, "no usable recipient; the mail is not sent");
        return false;
    }

    failure = Outcome::ConnectionFailed;
    const QByteArray hostPart = urlHost(host.trimmed());
    if (hostPart.isEmpty()) {
        qCWarning(lcServiceEMail, "the server address \"%s\" is not a host name or address",
                  printable(host).constData());
        return false;
    }
    if (port < 1 || port > 65535) {
        qCWarning(lcServiceEMail, "the server port %d is not usable", port);
        return false;
    }
    url = (encryption == SmtpClient::ImplicitTls ? "smtps://" : "smtp://") + hostPart + ':' + QByteArray::number(port);
    lookupHost = hostPart.startsWith('[') ? hostPart.mid(1, hostPart.size() - 2) : hostPart;
    message = mail;
    return true;
}

void SmtpClientPrivate::lookUpGreeting()
{
    lookup = std::make_shared<GreetingLookup>();
    lookup->client = q;
    QThreadPool::globalInstance()->start([lookup = lookup, host = lookupHost, port = port]() {
        const QByteArray greeting = greetingName(host, port);
        QMutexLocker locker(&lookup->mutex);
        if (!lookup->client)
            return;
        // Queued to the client, which cannot go before the call is posted.
        SmtpClient *client = lookup->client;
        QMetaObject::invokeMethod(
            client,
            [client, greeting]() {
                if (!client->d->begin(greeting))
                    client->d->finish(Outcome::ConnectionFailed);
            },
            Qt::QueuedConnection);
    });
}

bool SmtpClientPrivate::begin(const QByteArray &greeting)
{
    // libcurl greets with the URL's path (decoded); without one, with the
    // bare host name. The greeting is a checked name or an address literal.
    QByteArray transferUrl = url;
    if (greeting.isEmpty())
        qCWarning(lcServiceEMail, "neither a full name of this machine nor the local address towards %s is known",
                  url.constData());
    else
        transferUrl += '/' + QUrl::toPercentEncoding(QString::fromLatin1(greeting));

    curl = CurlLibrary::get();
    if (!curl)
        return false;
    multi = curl->multi_init();
    easy = curl->easy_init();
    if (!multi || !easy) {
        qCWarning(lcServiceEMail, "libcurl could not make a transfer");
        return false;
    }
    curl->multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &SmtpClientPrivate::socketCallback);
    curl->multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl->multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &SmtpClientPrivate::timerCallback);
    curl->multi_setopt(multi, CURLMOPT_TIMERDATA, this);

    curl->easy_setopt(easy, CURLOPT_URL, transferUrl.constData());  // copied by libcurl
#if LIBCURL_VERSION_NUM >= 0x075500
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
#endif
    curl->easy_setopt(easy, CURLOPT_PROXY, "");
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(totalTimeoutMs));
    // Bounds every wait for a single reply, including the ones curl waits for
    // without returning to the event loop (end of data, QUIT).
    curl->easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, connectTimeoutMs / 1000)));
    // Close the connection politely (QUIT) as soon as the mail is done.
    curl->easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);

    curl->easy_setopt(easy, CURLOPT_USE_SSL,
                     long(encryption == SmtpClient::NoEncryption ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty()) {
        curl->easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        curl->easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }

    if (login) {
        curl->easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl->easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    }

    mailFrom = '<' + message.senderAddress.toLatin1() + '>';
    curl->easy_setopt(easy, CURLOPT_MAIL_FROM, mailFrom.constData());
    for (const QString &recipient : qAsConst(accepted))
        recipients = curl->slist_append(recipients, ('<' + recipient.toLatin1() + '>').constData());
    curl->easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients);
    // One refused recipient does not stop delivery to the others.
#if LIBCURL_VERSION_NUM >= 0x080200
    curl->easy_setopt(easy, CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
    curl->easy_setopt(easy, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif

    const QList<QByteArray> lines = MailHeaders::headerLines(message, accepted, QDateTime::currentDateTime());
    for (const QByteArray &line : lines)
        headers = curl->slist_append(headers, line.constData());
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    mime = curl->mime_init(easy);
    curl_mimepart *text = curl->mime_addpart(mime);
    const QByteArray body = message.body.toUtf8();
    curl->mime_data(text, body.constData(), size_t(body.size()));
    curl->mime_type(text, "text/plain; charset=UTF-8");
    curl->mime_encoder(text, "quoted-printable");
    for (const MailAttachment &attachment : message.attachments) {
        curl_mimepart *part = curl->mime_addpart(mime);
        curl->mime_data(part, attachment.data.constData(), size_t(attachment.data.size()));
        curl->mime_filename(part, MailHeaders::subject(attachment.fileName, 0).constData());
        curl->mime_type(part, attachment.contentType.isEmpty() ? "application/octet-stream"
                                                              : attachment.contentType.constData());
        curl->mime_encoder(part, "base64");
    }
    curl->easy_setopt(easy, CURLOPT_MIMEPOST, mime);

    curl->easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &SmtpClientPrivate::debugCallback);
    curl->easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl->easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    if (curl->multi_add_handle(multi, easy) != CURLM_OK) {
        qCWarning(lcServiceEMail, "libcurl could not start the transfer");
        return false;
    }
    easyAdded = true;
    return true;
}

void SmtpClientPrivate::watchSocket(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        dropNotifiers(socket);
        return;
    }
    setNotifier(socket, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    setNotifier(socket, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void SmtpClientPrivate::setNotifier(curl_socket_t socket, QSocketNotifier::Type type, bool wanted)
{
    SocketWatch &watch = watches[socket];
    QSocketNotifier *&notifier = type == QSocketNotifier::Read ? watch.read : watch.write;
    if (!wanted) {
        if (notifier)
            notifier->setEnabled(false);
        return;
    }
    if (!notifier) {
        notifier = new QSocketNotifier(qintptr(socket), type, q);
        const int mask = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        QObject::connect(notifier, &QSocketNotifier::activated, q,
                         [this, socket, mask]() { onActivity(socket, mask); });
    }
    notifier->setEnabled(true);
}

void SmtpClientPrivate::dropNotifiers(curl_socket_t socket)
{
    const auto watch = watches.find(socket);
    if (watch == watches.end())
        return;
    // A notifier may be the one whose signal is running: delete it later.
    for (QSocketNotifier *notifier : {watch->read, watch->write}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    watches.erase(watch);
}

void SmtpClientPrivate::onActivity(curl_socket_t socket, int mask)
{
    if (!multi || done)
        return;
    int running = 0;
    curl->multi_socket_action(multi, socket, mask, &running);
    readResults();
}

void SmtpClientPrivate::readResults()
{
    int left = 0;
    while (CURLMsg *message = curl->multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != easy)
            continue;
        const CURLcode code = message->data.result;
        curl->multi_remove_handle(multi, easy);
        easyAdded = false;
        const Outcome outcome = outcomeOf(code);
        unreachable = outcome == Outcome::ConnectionFailed;
        if (outcome != Outcome::Finished)
            qCWarning(lcServiceEMail, "mail through %s failed: %s", url.constData(),
                      errorText[0] ? errorText : curl->easy_strerror(code));
        finish(outcome);
        return;
    }
}

Outcome SmtpClientPrivate::outcomeOf(CURLcode code) const
{
    if (code != CURLE_OK && refused)
        return Outcome::SendingFailed;
    for (const ResultOutcome &entry : kResultOutcomes) {
        if (entry.code == code)
            return entry.outcome;
    }
    return Outcome::ConnectionFailed;
}

void SmtpClientPrivate::finish(Outcome outcome)
{
    if (done)
        return;
    done = true;
    timer->stop();
    // Always from the event loop: the receiver may delete this client.
    QMetaObject::invokeMethod(
        q,
        [client = q, outcome]() {
            for (const OutcomeSignal &entry : kOutcomeSignals) {
                if (entry.outcome == outcome) {
                    emit(client->*entry.signal)();
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

SmtpClient::SmtpClient(QObject *parent)
    : QObject(parent)
    , d(new SmtpClientPrivate(this))
{
    d->timer = new QTimer(this);
    d->timer->setSingleShot(true);
    connect(d->timer, &QTimer::timeout, this, [this]() { d->onActivity(CURL_SOCKET_TIMEOUT, 0); });
}

SmtpClient::~SmtpClient()
{
    delete d;
}

void SmtpClient::setServer(const QString &host, int port, Encryption encryption)
{
    d->host = host;
    d->port = port;
    d->encryption = encryption;
}

void SmtpClient::setCredentials(const QByteArray &user, const QByteArray &password)
{
    d->login = true;
    d->user = user;
    d->password = password;
}

void SmtpClient::setTimeouts(int connectMs, int totalMs)
{
    d->connectTimeoutMs = qMax(1, connectMs);
    d->totalTimeoutMs = qMax(1, totalMs);
}

void SmtpClient::send(const MailMessage &message)
{
    if (d->started) {
        qCWarning(lcServiceEMail, "a client sends one mail only; the second one is ignored");
        return;
    }
    d->started = true;
    Outcome failure = Outcome::ConnectionFailed;
    if (d->check(message, failure))
        d->lookUpGreeting();
    else
        d->finish(failure);
}

bool SmtpClient::serverUnreachable() const
{
    return d->unreachable;
}
