#include "serviceemail/smtpclient.h"

#include "log/logcategories.h"
#include "serviceemail/curllibrary.h"
#include "serviceemail/mailaddress.h"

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

using Outcome = SmtpClient::Outcome;

// curl results that say what failed when the server's replies do not:
// encryption and login. Others (no connection, lost connection, time-out,
// garbled replies) are connection failures that may pass.
struct ResultOutcome {
    CURLcode code;
    Outcome outcome;
};
const ResultOutcome kResultOutcomes[] = {
    {CURLE_USE_SSL_FAILED, SmtpClient::EncryptionFailed},
    {CURLE_SSL_CONNECT_ERROR, SmtpClient::EncryptionFailed},
    {CURLE_PEER_FAILED_VERIFICATION, SmtpClient::EncryptionFailed},
    {CURLE_SSL_CERTPROBLEM, SmtpClient::EncryptionFailed},
    {CURLE_SSL_CIPHER, SmtpClient::EncryptionFailed},
    {CURLE_SSL_CACERT_BADFILE, SmtpClient::EncryptionFailed},
    {CURLE_SSL_CRL_BADFILE, SmtpClient::EncryptionFailed},
    {CURLE_SSL_ISSUER_ERROR, SmtpClient::EncryptionFailed},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, SmtpClient::EncryptionFailed},
    {CURLE_SSL_INVALIDCERTSTATUS, SmtpClient::EncryptionFailed},
    {CURLE_SSL_ENGINE_NOTFOUND, SmtpClient::EncryptionFailed},
    {CURLE_SSL_ENGINE_SETFAILED, SmtpClient::EncryptionFailed},
    {CURLE_SSL_ENGINE_INITFAILED, SmtpClient::EncryptionFailed},
    {CURLE_SSL_CLIENTCERT, SmtpClient::EncryptionFailed},
    {CURLE_LOGIN_DENIED, SmtpClient::AuthenticationFailed},
    {CURLE_AUTH_ERROR, SmtpClient::AuthenticationFailed},
};

// What the server's refusal of each command fails; the verbs the client
// follows in the dialogue. An empty verb stands for the greeting.
struct CommandOutcome {
    const char *verb;
    Outcome outcome;
};
const CommandOutcome kCommandOutcomes[] = {
    {"", SmtpClient::ConnectionFailed},
    {"EHLO", SmtpClient::ConnectionFailed},
    {"HELO", SmtpClient::ConnectionFailed},
    {"STARTTLS", SmtpClient::EncryptionFailed},
    {"AUTH", SmtpClient::AuthenticationFailed},
    {"MAIL", SmtpClient::SendingFailed},
    {"RCPT", SmtpClient::SendingFailed},
    {"DATA", SmtpClient::SendingFailed},
    {"QUIT", SmtpClient::ConnectionFailed},
};

struct OutcomeSignal {
    Outcome outcome;
    void (SmtpClient::*signal)();
};
const OutcomeSignal kOutcomeSignals[] = {
    {SmtpClient::Delivered, &SmtpClient::finished},
    {SmtpClient::ConnectionFailed, &SmtpClient::connectionFailed},
    {SmtpClient::EncryptionFailed, &SmtpClient::encryptionFailed},
    {SmtpClient::AuthenticationFailed, &SmtpClient::authenticationFailed},
    {SmtpClient::SendingFailed, &SmtpClient::sendingFailed},
};

const int kDefaultConnectTimeoutMs = 30000;
const int kDefaultTotalTimeoutMs = 120000;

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

    bool checkServer();
    bool checkMessage(const MailMessage &message, const QStringList &envelope);
    void lookUpGreeting();
    bool begin(const QByteArray &greeting);
    bool startTransfer();
    void freeTransfer();
    void finish(SmtpClient::Outcome outcome, bool temporary, const QString &reason);

    // Event loop side.
    void watchSocket(curl_socket_t socket, int what);
    void setNotifier(curl_socket_t socket, QSocketNotifier::Type type, bool wanted);
    void dropNotifiers(curl_socket_t socket);
    void onActivity(curl_socket_t socket, int mask);
    void readResults();
    void transferDone(CURLcode code);
    QString awaited() const;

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

    // What the server said in the transfer of one message.
    struct Dialogue {
        QByteArray verb;       // of the last command sent; empty before the first
        QByteArray argument;   // its address, for MAIL and RCPT
        int code = 0;          // of the last complete reply
        QByteArray reply;      // that reply's last line
        QByteArray replyVerb;  // the command it answered
        QByteArray replyArgument;
        bool messageSent = false;  // the server asked for the message (354)
        bool offersStartTls = false;  // its EHLO reply names STARTTLS
        QStringList accepted;      // recipients it took
        QStringList deferred;
        QStringList refused;
        QHash<QString, QString> replies;  // recipient: the server's refusal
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

    bool busy = false;         // a message is on its way
    bool running = false;      // its transfer runs in curl
    bool heard = false;        // the server answered something in this session
    bool destroying = false;
    int deliveredCount = 0;
    SmtpClient::Result result;
    MailMessage message;
    QStringList toHeader;      // the usable "To" recipients
    QStringList rcpt;          // the usable envelope recipients
    Dialogue dialogue;
    QByteArray lookupHost;     // the server's name or address as the resolver takes it
    std::shared_ptr<GreetingLookup> lookup;
    const CurlLibrary *curl = nullptr;  // set from the start of the first transfer on
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *recipients = nullptr;
    QByteArray url;
    QByteArray mailFrom;
    QByteArray caFile;
    char errorText[CURL_ERROR_SIZE] = {};
    QTimer *timer = nullptr;
    QHash<curl_socket_t, SocketWatch> watches;
};

SmtpClientPrivate::~SmtpClientPrivate()
{
    destroying = true;
    if (lookup) {
        QMutexLocker locker(&lookup->mutex);
        lookup->client = nullptr;
    }
    if (curl) {
        if (multi && easy && running) {
            // A message cut off: curl drops its connection without a word.
            curl->multi_remove_handle(multi, easy);
        } else if (multi && easy) {
            // curl says goodbye (QUIT) to a connection that waits for the next
            // message as the session ends, and waits for the answer without
            // returning to the event loop, as long as the handle last added
            // allows: a short wait, in case the server has fallen silent.
            curl->easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, 2L);
            if (curl->multi_add_handle(multi, easy) == CURLM_OK)
                curl->multi_remove_handle(multi, easy);
        }
        if (easy)
            curl->easy_cleanup(easy);
        // Closes the connection that waits for the next message, politely.
        if (multi)
            curl->multi_cleanup(multi);
        freeTransfer();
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
    if (d->destroying || (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN))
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
    // Only the verbs of the dialogue are kept (and the address of MAIL and
    // RCPT): the other lines are those of a login, which carry credentials
    // and must be neither stored nor logged; the login stays the command.
    const int blank = line.indexOf(' ');
    const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const auto known = std::find_if(std::begin(kCommandOutcomes), std::end(kCommandOutcomes),
                                    [&verb](const CommandOutcome &entry) { return verb == entry.verb; });
    if (known == std::end(kCommandOutcomes) || verb.isEmpty())
        return;
    dialogue.verb = verb;
    dialogue.argument.clear();
    if (verb == "MAIL" || verb == "RCPT") {
        const int open = line.indexOf('<');
        const int close = line.indexOf('>', open + 1);
        if (open >= 0 && close > open)
            dialogue.argument = line.mid(open + 1, close - open - 1);
    }
}

void SmtpClientPrivate::onReply(const QByteArray &line)
{
    heard = true;
    if (dialogue.verb == "EHLO" && line.size() > 4 && line.mid(4).trimmed().toUpper() == "STARTTLS")
        dialogue.offersStartTls = true;
    if (line.size() < 3 || (line.size() > 3 && line.at(3) != ' '))
        return;  // not the last line of a reply
    bool isNumber = false;
    const int code = line.left(3).toInt(&isNumber);
    if (!isNumber || dialogue.verb == "QUIT")
        return;  // the farewell of a connection says nothing about the mail
    dialogue.code = code;
    dialogue.reply = line;
    dialogue.replyVerb = dialogue.verb;
    dialogue.replyArgument = dialogue.argument;
    if (dialogue.verb == "DATA" && code == 354)
        dialogue.messageSent = true;
    if (dialogue.verb != "RCPT")
        return;
    const QString recipient = QString::fromLatin1(dialogue.argument);
    if (code < 400) {
        dialogue.accepted << recipient;
        return;
    }
    (code < 500 ? dialogue.deferred : dialogue.refused) << recipient;
    dialogue.replies.insert(recipient, QString::fromLatin1(line));
}

bool SmtpClientPrivate::checkServer()
{
    const QByteArray hostPart = urlHost(host.trimmed());
    if (hostPart.isEmpty()) {
        result.reason = QStringLiteral("the server address \"%1\" is not a host name or address")
                            .arg(QString::fromUtf8(MailAddress::loggable(host)));
        return false;
    }
    if (port < 1 || port > 65535) {
        result.reason = QStringLiteral("the server port %1 is not usable").arg(port);
        return false;
    }
    url = (encryption == SmtpClient::ImplicitTls ? "smtps://" : "smtp://") + hostPart + ':' + QByteArray::number(port);
    lookupHost = hostPart.startsWith('[') ? hostPart.mid(1, hostPart.size() - 2) : hostPart;
    return true;
}

bool SmtpClientPrivate::checkMessage(const MailMessage &mail, const QStringList &envelope)
{
    if (!MailHeaders::isSafeName(mail.senderName)) {
        result.reason = QStringLiteral("the sender name holds a control character");
        return false;
    }
    if (!MailHeaders::isSafeAddress(mail.senderAddress)) {
        result.reason = QStringLiteral("the sender address \"%1\" is empty, not ASCII or not usable")
                            .arg(QString::fromUtf8(MailAddress::loggable(mail.senderAddress)));
        return false;
    }
    toHeader.clear();
    rcpt.clear();
    for (const QString &recipient : mail.recipients) {
        if (MailHeaders::isSafeAddress(recipient))
            toHeader << recipient;
    }
    for (const QString &recipient : envelope.isEmpty() ? mail.recipients : envelope) {
        if (MailHeaders::isSafeAddress(recipient))
            rcpt << recipient;
        else
            qCWarning(lcServiceEMail, "the recipient address \"%s\" is empty, not ASCII or not usable; it is skipped",
                      MailAddress::loggable(recipient).constData());
    }
    if (rcpt.isEmpty()) {
        result.reason = QStringLiteral("no usable recipient");
        return false;
    }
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
                if (client->d->begin(greeting))
                    client->d->startTransfer();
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
    if (!curl) {
        finish(SmtpClient::ConnectionFailed, false, QStringLiteral("the mail library cannot be used"));
        return false;
    }
    multi = curl->multi_init();
    easy = curl->easy_init();
    if (!multi || !easy) {
        finish(SmtpClient::ConnectionFailed, false, QStringLiteral("libcurl could not make a transfer"));
        return false;
    }
    curl->multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &SmtpClientPrivate::socketCallback);
    curl->multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl->multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &SmtpClientPrivate::timerCallback);
    curl->multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    // One connection to the server, which the messages of the session share.
    curl->multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 1L);

    // What every message of the session shares; libcurl copies the texts.
    curl->easy_setopt(easy, CURLOPT_URL, transferUrl.constData());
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
    // A refused recipient does not stop delivery to the others; each one's
    // answer is read from the dialogue.
#if LIBCURL_VERSION_NUM >= 0x080200
    curl->easy_setopt(easy, CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
    curl->easy_setopt(easy, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif
    curl->easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &SmtpClientPrivate::debugCallback);
    curl->easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl->easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    return true;
}

void SmtpClientPrivate::freeTransfer()
{
    curl->mime_free(mime);
    mime = nullptr;
    curl->slist_free_all(headers);
    headers = nullptr;
    curl->slist_free_all(recipients);
    recipients = nullptr;
}

bool SmtpClientPrivate::startTransfer()
{
    freeTransfer();
    dialogue = Dialogue();
    errorText[0] = '\0';

    mailFrom = '<' + message.senderAddress.toLatin1() + '>';
    curl->easy_setopt(easy, CURLOPT_MAIL_FROM, mailFrom.constData());
    for (const QString &recipient : qAsConst(rcpt))
        recipients = curl->slist_append(recipients, ('<' + recipient.toLatin1() + '>').constData());
    curl->easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients);

    const QList<QByteArray> lines = MailHeaders::headerLines(message, toHeader, QDateTime::currentDateTime());
    for (const QByteArray &line : lines)
        headers = curl->slist_append(headers, line.constData());
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    mime = curl->mime_init(easy);
    curl_mimepart *text = curl->mime_addpart(mime);
    const QByteArray body = message.body.toUtf8();
    curl->mime_data(text, body.constData(), size_t(body.size()));
    curl->mime_type(text, "text/plain; charset=UTF-8");
    curl->mime_encoder(text, "quoted-printable");
    for (const MailAttachment &attachment : qAsConst(message.attachments)) {
        curl_mimepart *part = curl->mime_addpart(mime);
        curl->mime_data(part, attachment.data.constData(), size_t(attachment.data.size()));
        curl->mime_filename(part, MailHeaders::subject(attachment.fileName, 0).constData());
        curl->mime_type(part, attachment.contentType.isEmpty() ? "application/octet-stream"
                                                              : attachment.contentType.constData());
        curl->mime_encoder(part, "base64");
    }
    curl->easy_setopt(easy, CURLOPT_MIMEPOST, mime);

    if (curl->multi_add_handle(multi, easy) != CURLM_OK) {
        finish(SmtpClient::ConnectionFailed, false, QStringLiteral("libcurl could not start the transfer"));
        return false;
    }
    running = true;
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
    if (!multi)
        return;
    // Between messages the connection may still speak (a server that says
    // goodbye): curl takes note and drops it.
    int stillRunning = 0;
    curl->multi_socket_action(multi, socket, mask, &stillRunning);
    readResults();
}

void SmtpClientPrivate::readResults()
{
    int left = 0;
    while (CURLMsg *done = curl->multi_info_read(multi, &left)) {
        if (done->msg != CURLMSG_DONE || done->easy_handle != easy || !running)
            continue;
        const CURLcode code = done->data.result;
        curl->multi_remove_handle(multi, easy);
        running = false;
        transferDone(code);
        return;
    }
}

// What the client waited for when the server fell silent or went away.
QString SmtpClientPrivate::awaited() const
{
    if (dialogue.verb.isEmpty())
        return QStringLiteral("its greeting");
    if (dialogue.messageSent)
        return QStringLiteral("its reply to the message");
    return QStringLiteral("its reply to %1").arg(QString::fromLatin1(dialogue.verb));
}

void SmtpClientPrivate::transferDone(CURLcode code)
{
    result.delivered = dialogue.accepted;
    result.deferred = dialogue.deferred;
    result.refused = dialogue.refused;
    result.replies = dialogue.replies;
    long connects = 0;
    curl->easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    result.reusedConnection = connects == 0 && deliveredCount > 0;
    if (code == CURLE_OK) {
        ++deliveredCount;
        finish(SmtpClient::Delivered, false, QString());
        return;
    }
    result.delivered.clear();

    // The server's own word, when its last reply refused something.
    if (dialogue.code >= 400) {
        const QString reply = QString::fromUtf8(MailAddress::loggable(dialogue.reply));
        // 4xx is "later", 5xx "never"; but a server that does not offer
        // STARTTLS will not offer it later either.
        const bool temporary =
            dialogue.code < 500 && !(dialogue.replyVerb == "STARTTLS" && !dialogue.offersStartTls);
        if (dialogue.replyVerb == "RCPT") {
            // Every recipient was refused; those refused for now may pass.
            finish(SmtpClient::SendingFailed, !dialogue.deferred.isEmpty(),
                   QStringLiteral("the server refused every recipient (the last with \"%1\")").arg(reply));
            return;
        }
        const auto entry = std::find_if(std::begin(kCommandOutcomes), std::end(kCommandOutcomes),
                                        [this](const CommandOutcome &e) { return dialogue.replyVerb == e.verb; });
        const Outcome outcome = entry == std::end(kCommandOutcomes) ? SmtpClient::ConnectionFailed : entry->outcome;
        QString what;
        if (dialogue.replyVerb.isEmpty())
            what = QStringLiteral("the server greeted with \"%1\"").arg(reply);
        else if (dialogue.messageSent)
            what = QStringLiteral("the server refused the message with \"%1\"").arg(reply);
        else
            what = QStringLiteral("the server answered %1%2 with \"%3\"")
                       .arg(QString::fromLatin1(dialogue.replyVerb),
                            dialogue.replyArgument.isEmpty()
                                ? QString()
                                : QStringLiteral(" <%1>").arg(
                                      QString::fromUtf8(MailAddress::loggable(dialogue.replyArgument))),
                            reply);
        finish(outcome, temporary, what);
        return;
    }

    const auto entry = std::find_if(std::begin(kResultOutcomes), std::end(kResultOutcomes),
                                    [code](const ResultOutcome &e) { return e.code == code; });
    const QString curlText = QString::fromUtf8(errorText[0] ? errorText : curl->easy_strerror(code));
    if (entry != std::end(kResultOutcomes)) {
        finish(entry->outcome, false, curlText);
        return;
    }
    // The connection could not be made, was lost or fell silent: this may pass.
    // curl's own words for a connection that the server closed name a stale
    // error number; say what happened instead.
    curl_off_t connectTime = 0;
    curl->easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    const bool connected = connectTime > 0 || heard;
    QString reason = curlText;
    if (connected && (code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR))
        reason = QStringLiteral("the server closed the connection while the client waited for %1").arg(awaited());
    else if (connected && code == CURLE_OPERATION_TIMEDOUT)
        reason = QStringLiteral("the server did not answer within %1 s while the client waited for %2")
                     .arg(qMax(1, connectTimeoutMs / 1000))
                     .arg(awaited());
    finish(SmtpClient::ConnectionFailed, true, reason);
}

void SmtpClientPrivate::finish(SmtpClient::Outcome outcome, bool temporary, const QString &reason)
{
    timer->stop();
    result.outcome = outcome;
    result.temporary = temporary;
    result.reason = reason;
    if (outcome != SmtpClient::Delivered) {
        result.delivered.clear();
        if (result.reason.isEmpty())
            result.reason = QStringLiteral("the mail could not be sent");
    }
    // Always from the event loop: the receiver may delete this client.
    QMetaObject::invokeMethod(
        q,
        [client = q, outcome]() {
            client->d->busy = false;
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

void SmtpClient::send(const MailMessage &message, const QStringList &envelope)
{
    if (d->busy) {
        qCWarning(lcServiceEMail, "a message is on its way; another one is not sent meanwhile");
        return;
    }
    d->busy = true;
    d->result = Result();
    if (!d->checkMessage(message, envelope)) {
        d->finish(SendingFailed, false, d->result.reason);
        return;
    }
    if (d->curl) {
        d->startTransfer();
        return;
    }
    if (d->lookup) {
        d->finish(ConnectionFailed, false, QStringLiteral("the session could not be opened"));
        return;
    }
    if (!d->checkServer()) {
        d->finish(ConnectionFailed, false, d->result.reason);
        return;
    }
    d->lookUpGreeting();
}

bool SmtpClient::isBusy() const
{
    return d->busy;
}

bool SmtpClient::hasHeardServer() const
{
    return d->heard;
}

int SmtpClient::deliveredCount() const
{
    return d->deliveredCount;
}

const SmtpClient::Result &SmtpClient::result() const
{
    return d->result;
}
