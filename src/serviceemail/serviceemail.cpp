#include "serviceemail/serviceemail.h"

#include "database/database.h"
#include "log/logcategories.h"
#include "log/writehealth.h"
#include "serviceemail/dailyreport.h"
#include "serviceemail/mailaddress.h"
#include "serviceemail/mailspool.h"
#include "serviceemail/smtpclient.h"
#include "settings/settings.h"
#include "settings/storesetting.h"

#ifndef TOLVANE_SERVICE
#include "models/listmodelemailuser.h"
#endif

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QTimer>

#include <utility>

namespace {

const char kTimeFormat[] = "hh:mm:ss";
const char kLogTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const int kTimerIntervalMs = 1000;
// Mails that the server cannot take are held up to this number; beyond it the
// oldest of them that is an alarm mail gives way. Mails that a working server
// is taking are not counted: a burst goes out whole.
const int kMaxWaiting = 200;
// Messages over one connection at most, as mail servers limit it too; then
// the session begins anew.
const int kMessagesPerSession = 100;
// How long an idle session waits for the next mail before it says goodbye.
const int kSessionLingerMs = 3000;
// Waits after failed attempts, the last repeated, and the age of a mail after
// which a failed attempt is its last.
const QVector<int> kRetryDelaysMs = {10 * 1000, 60 * 1000, 5 * 60 * 1000, 10 * 60 * 1000};
const qint64 kGiveUpAfterMs = 2 * 3600 * 1000;
// The folder below the data root where the waiting mails are kept.
const char kSpoolFolder[] = "/data/mailspool";
// A change that only takes mails out of the spool is written this much later,
// with whatever else changes meanwhile: losing it costs a mail sent twice at
// most, not a mail.
const int kSpoolLaterMs = 1000;
// At a stop, how long a mail on its way may take to get the server's answer.
const int kStopGraceMs = 3000;

// A mail waiting for its turn, or on its way. The sender and the server are
// those of the settings in force at each attempt.
struct PendingMail {
    enum Kind { AlarmMail, ReportMail, TestMail };
    Kind kind = AlarmMail;
    quint64 id = 0;
    bool kept = false;         // taken over from the spool of a program that has ended
    MailMessage message;       // its "To" recipients, texts, date (when it was made) and id
    QStringList remaining;     // recipients still to reach
    bool reachedSome = false;  // the server took it for a recipient already
    int deferrals = 0;         // times the server put off the remaining recipients
    QDeadlineTimer notBefore;  // a mail whose recipients were put off waits until then
};

SmtpClient::Encryption encryptionOf(int encrypt)
{
    switch (encrypt) {
    case 1:
        return SmtpClient::StartTls;
    case 2:
        return SmtpClient::ImplicitTls;
    default:
        return SmtpClient::NoEncryption;  // any other value: plain, STARTTLS never tried
    }
}

// Whether host names this machine: a loopback address, "localhost", the
// machine's own name or one of its addresses. Nothing is looked up.
bool isThisMachine(const QString &host)
{
    const QString name = host.trimmed();
    QHostAddress address;
    if (address.setAddress(name))
        return address.isLoopback() || QNetworkInterface::allAddresses().contains(address);
    return name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || name.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)
        || name.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace

class ServiceEMailPrivate
{
public:
    explicit ServiceEMailPrivate(ServiceEMail *owner);
    ~ServiceEMailPrivate();

    void loadSettings();
    QVariantList mailSettings() const;
    void mailSettingsChanged();
    QDateTime now() const;
    qint64 ageMs(const PendingMail &mail) const { return mail.message.date.msecsTo(now()); }
    void updateTimer();
    bool enqueue(PendingMail::Kind kind, const QStringList &recipients, const QString &subject,
                 const QString &text, const QList<MailAttachment> &attachments = QList<MailAttachment>());
    QStringList usableRecipients(const QStringList &recipients);
    void reportAddressOnce(const QString &key, const QString &line);
    // The server could not take mail at the last attempt; the retry timer
    // runs until the next one.
    bool serverDown() const { return retryTimer->isActive(); }
    // The waiting mails wait for the retry timer: the server is down and no
    // new mail is being tried.
    bool blocked() const { return serverDown() && !probing; }
    int waitingForServer(bool withCurrent = false) const;
    void makeRoom();
    int nextMail();
    void pump();
    void startSession();
    void closeSession();
    void attemptEnded(QObject *client);
    int retryDelay(int failedAttempts) const;
    void serverFailed(const SmtpClient::Result &result);
    void putOff(PendingMail &mail, const SmtpClient::Result &result);
    void giveUpOld(const SmtpClient::Result &result);
    void endMail(int index, const QString &failure);
    void reportEndLater(const QString &failure);
    QString describe(const PendingMail &mail) const;
    int indexOf(quint64 id) const;
    void setDailyTimePart(int part, int value);  // desktop only

    // The spool: the mails that wait for the server, kept in a file.
    void openSpool();
    void takeOverSpools();
    bool keepTakenOver(const QList<SpooledMail> &mails, const QString &file);
    void queueChanged(bool added);
    bool writeSpool(QString *problem);
    void writeSpoolOrTell();
    void atStop();

    // What the flavours do differently, defined once for each at the end of
    // this file: the recipient model (desktop only) and the report of the end
    // of a mail (signals in the desktop program, nothing in the service).
    void makeUserModel();
    void deleteUserModel();
    void reportEnd(const QString &failure);

    ServiceEMail *q;
    ListModelEMailUser *userModel = nullptr;
    Settings *settings = nullptr;
    SmtpClient *smtp = nullptr;  // the session
    QTimer *timer = nullptr;
    bool enable = false;
    QString serverAddress;
    int serverPort = 0;
    QString senderName;
    QString senderAddress;
    int encrypt = 0;
    bool authEnable = false;
    QString authAccount;
    QString authPassword;
    bool dailyEnable = false;
    QTime dailyTime;

    QList<PendingMail> queue;   // mails not yet ended, in the order they were made
    quint64 lastId = 0;
    quint64 currentId = 0;      // the mail on its way, while the session is busy
    bool sessionStale = false;  // the mail settings changed while the session was busy
    QTimer *retryTimer = nullptr;   // runs while the server cannot take mail: the queue waits
    QTimer *deferTimer = nullptr;   // for the first mail whose recipients were put off
    QTimer *lingerTimer = nullptr;  // ends an idle session
    QTimer *spoolTimer = nullptr;   // writes the spool after a change
    int failures = 0;               // attempts in a row that the server could not take
    bool probing = false;           // a new mail is being tried while the others wait for the retry timer
    bool stopping = false;          // the program ends: no attempt starts any more
    QEventLoop *stopWait = nullptr; // at a stop, waits for the answer to the mail on its way
    MailSpool spool;
    QString spoolProblem;           // why the spool cannot be used, once logged
    QVector<int> retryDelaysMs = kRetryDelaysMs;
    qint64 giveUpAfterMs = kGiveUpAfterMs;
    bool plainLoginWarned = false;  // since the mail settings last changed
    QStringList knownRecipients;    // the recipient list as last read
    QSet<QString> reported;         // addresses logged since that list changed
    QString reportedSender;         // an unusable sender address, once logged
    Clock clock;
    DailyReport::Trigger dailyTrigger;
};

ServiceEMailPrivate::ServiceEMailPrivate(ServiceEMail *owner)
    : q(owner)
{
    makeUserModel();
    settings = Settings::instance();
    timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("dailyReportTimer"));
    timer->setInterval(kTimerIntervalMs);
    retryTimer = new QTimer(owner);
    retryTimer->setObjectName(QStringLiteral("mailRetryTimer"));
    retryTimer->setSingleShot(true);
    QObject::connect(retryTimer, &QTimer::timeout, owner, [this]() {
        // A program that ended meanwhile may have left mails too.
        takeOverSpools();
        pump();
    });
    deferTimer = new QTimer(owner);
    deferTimer->setSingleShot(true);
    QObject::connect(deferTimer, &QTimer::timeout, owner, [this]() { pump(); });
    lingerTimer = new QTimer(owner);
    lingerTimer->setSingleShot(true);
    QObject::connect(lingerTimer, &QTimer::timeout, owner, [this]() {
        if (smtp && !smtp->isBusy())
            closeSession();
    });
    spoolTimer = new QTimer(owner);
    spoolTimer->setSingleShot(true);
    QObject::connect(spoolTimer, &QTimer::timeout, owner, [this]() { writeSpoolOrTell(); });
}

ServiceEMailPrivate::~ServiceEMailPrivate()
{
    delete timer;
    delete smtp;
    deleteUserModel();
}

void ServiceEMailPrivate::loadSettings()
{
    // Not raw: the password comes back decoded.
    enable = settings->getSettings(Settings::EMailEnable).toBool();
    serverAddress = settings->getSettings(Settings::EMailServerAddress).toString();
    const int port = settings->getSettings(Settings::EMailServerPort).toInt();
    if (port < 0 || port > 65535)
        qCWarning(lcServiceEMail, "the stored server port %d is out of range; it is read as %d", port, port & 0xffff);
    serverPort = port & 0xffff;
    senderName = settings->getSettings(Settings::EMailSenderName).toString();
    senderAddress = settings->getSettings(Settings::EMailSenderAddress).toString();
    encrypt = settings->getSettings(Settings::EMailEncrypt).toInt();
    authEnable = settings->getSettings(Settings::EMailAuthEnable).toBool();
    authAccount = settings->getSettings(Settings::EMailAuthName).toString();
    authPassword = settings->getSettings(Settings::EMailAuthPassword).toString();
    dailyEnable = settings->getSettings(Settings::EMailDailyEnable).toBool();
    dailyTime = QTime::fromString(settings->getSettings(Settings::EMailDailyTime).toString(),
                                  QLatin1String(kTimeFormat));
}

// What the attempts depend on.
QVariantList ServiceEMailPrivate::mailSettings() const
{
    return {enable, serverAddress, serverPort, senderName, senderAddress, encrypt, authEnable, authAccount,
            authPassword};
}

// The sender or the server changed: the next attempt uses the new settings,
// and the mails that wait for the server go at once.
void ServiceEMailPrivate::mailSettingsChanged()
{
    emit q->mailSettingsChanged();
    plainLoginWarned = false;
    reportedSender.clear();
    failures = 0;
    probing = false;
    retryTimer->stop();
    for (PendingMail &mail : queue) {
        mail.deferrals = 0;
        mail.notBefore = QDeadlineTimer();
    }
    if (smtp && smtp->isBusy() && smtp->hasHeardServer()) {
        // The server is answering: its message is not cut off; the session
        // ends after it.
        sessionStale = true;
        return;
    }
    // Nothing has reached the server yet (it may not even be the right one):
    // begin anew with the new settings.
    currentId = 0;
    closeSession();
    pump();
}

QDateTime ServiceEMailPrivate::now() const
{
    return clockNow(clock);
}

void ServiceEMailPrivate::updateTimer()
{
    if (enable && dailyEnable) {
        // A check that starts now counts the set time from now on: one that
        // passed while it was stopped is not made up later.
        if (!timer->isActive())
            dailyTrigger.start(now());
        timer->start(kTimerIntervalMs);
    } else {
        timer->stop();
    }
}

void ServiceEMailPrivate::reportAddressOnce(const QString &key, const QString &line)
{
    if (reported.contains(key))
        return;
    reported.insert(key);
    qCWarning(lcServiceEMail, "%s", qUtf8Printable(line));
}

// The recipients that the address rule lets the service mail; each other one
// is logged once, with the reason, while the list stays as it is.
QStringList ServiceEMailPrivate::usableRecipients(const QStringList &recipients)
{
    if (recipients != knownRecipients) {
        knownRecipients = recipients;
        reported.clear();
    }
    QStringList usable;
    for (const QString &recipient : recipients) {
        if (MailAddress::isMailable(recipient))
            usable << recipient;
        else
            reportAddressOnce(QStringLiteral("invalid ") + recipient,
                              QStringLiteral("the recipient \"%1\" is not a valid e-mail address (%2); it is skipped")
                                  .arg(QString::fromUtf8(MailAddress::loggable(recipient)),
                                       MailAddress::problem(recipient)));
    }
    return usable;
}

bool ServiceEMailPrivate::enqueue(PendingMail::Kind kind, const QStringList &recipients, const QString &subject,
                                  const QString &text, const QList<MailAttachment> &attachments)
{
    PendingMail mail;
    mail.kind = kind;
    mail.id = ++lastId;
    mail.message.recipients = kind == PendingMail::TestMail ? recipients : usableRecipients(recipients);
    mail.message.subject = subject;
    mail.message.body = text + QStringLiteral("\r\n\t\t\t\t") + ServiceEMail::tr("From Wendra");
    mail.message.attachments = attachments;
    mail.message.date = now();
    mail.message.messageId = MailHeaders::newMessageId(senderAddress);
    mail.remaining = mail.message.recipients;
    if (mail.remaining.isEmpty()) {
        reportAddressOnce(QStringLiteral("none"),
                          QStringLiteral("no recipient is a valid e-mail address; no mail is sent to them"));
        reportEndLater(ServiceEMail::tr("sending failed"));
        return false;
    }
    makeRoom();
    queue << mail;
    // A new mail is tried at once, whatever the retry timer says; the mails
    // that wait go with it, in their order, if the server takes mail again.
    if (serverDown() && kind != PendingMail::TestMail)
        probing = true;
    if (kind != PendingMail::TestMail)
        queueChanged(true);
    pump();
    return true;
}

// Mails that cannot be sent now: all but the test mails while the server
// cannot take mail, else those whose recipients the server put off. With
// withCurrent, the mail on its way counts too while the server is down (a
// new mail is trying it).
int ServiceEMailPrivate::waitingForServer(bool withCurrent) const
{
    int count = 0;
    for (const PendingMail &mail : queue) {
        const bool onItsWay = mail.id == currentId && !(withCurrent && serverDown());
        if (mail.kind != PendingMail::TestMail && !onItsWay && (serverDown() || !mail.notBefore.hasExpired()))
            ++count;
    }
    return count;
}

void ServiceEMailPrivate::makeRoom()
{
    if (waitingForServer(true) < kMaxWaiting)
        return;
    int index = -1;
    for (int i = 0; i < queue.size() && index < 0; ++i) {
        const PendingMail &mail = queue.at(i);
        if (mail.kind == PendingMail::AlarmMail && mail.id != currentId)
            index = i;
    }
    for (int i = 0; i < queue.size() && index < 0; ++i) {
        if (queue.at(i).kind != PendingMail::TestMail && queue.at(i).id != currentId)
            index = i;
    }
    if (index < 0)
        return;
    // The waits stay as they are: dropping a mail is no reason to try sooner.
    qCWarning(lcServiceEMail, "%d mails are waiting for the server; the oldest, %s, is dropped", kMaxWaiting,
              qUtf8Printable(describe(queue.at(index))));
    endMail(index, ServiceEMail::tr("connection failed"));
}

// The next mail to send: the first one whose turn has come. While the server
// cannot take mail only a test mail goes, whose answer the settings page
// awaits. Mails whose recipients were put off keep their order among
// themselves: one waits while one before it waits.
int ServiceEMailPrivate::nextMail()
{
    QDeadlineTimer soonest = QDeadlineTimer::Forever;
    bool earlierWaits = false;
    int next = -1;
    for (int i = 0; i < queue.size() && next < 0; ++i) {
        const PendingMail &mail = queue.at(i);
        if (mail.kind == PendingMail::TestMail) {
            next = i;
        } else if (blocked()) {
            continue;
        } else if (!mail.notBefore.hasExpired()) {
            earlierWaits = true;
            if (mail.notBefore < soonest)
                soonest = mail.notBefore;
        } else if (!earlierWaits || mail.deferrals == 0) {
            next = i;
        }
    }
    if (next < 0 && !soonest.isForever())
        deferTimer->start(int(qBound<qint64>(0, soonest.remainingTime(), 24LL * 3600 * 1000)));
    return next;
}

void ServiceEMailPrivate::pump()
{
    while (!stopping && (!smtp || !smtp->isBusy())) {
        const int next = nextMail();
        if (next < 0) {
            if (smtp)
                lingerTimer->start(kSessionLingerMs);
            return;
        }
        PendingMail &mail = queue[next];
        if (!MailAddress::isUsableSender(senderAddress)) {
            if (reportedSender != senderAddress) {
                reportedSender = senderAddress;
                qCWarning(lcServiceEMail, "the sender address \"%s\" is not a usable e-mail address; no mail is sent",
                          MailAddress::loggable(senderAddress).constData());
            }
            endMail(next, ServiceEMail::tr("sending failed"));
            continue;
        }
        lingerTimer->stop();
        deferTimer->stop();
        if (smtp && smtp->deliveredCount() >= kMessagesPerSession)
            closeSession();
        if (!smtp)
            startSession();
        mail.message.senderName = senderName;
        mail.message.senderAddress = senderAddress;
        currentId = mail.id;
        smtp->send(mail.message, mail.remaining);  // the outcome always comes later, from the event loop
        return;
    }
}

void ServiceEMailPrivate::startSession()
{
    sessionStale = false;
    smtp = new SmtpClient;
    QObject::connect(smtp, &SmtpClient::connectionFailed, q, &ServiceEMail::onConnectionFailed);
    QObject::connect(smtp, &SmtpClient::encryptionFailed, q, &ServiceEMail::onEncryptionFailed);
    QObject::connect(smtp, &SmtpClient::authenticationFailed, q, &ServiceEMail::onAuthenticationFailed);
    QObject::connect(smtp, &SmtpClient::sendingFailed, q, &ServiceEMail::onSendingFailed);
    QObject::connect(smtp, &SmtpClient::finished, q, &ServiceEMail::onMailFinished);
    const SmtpClient::Encryption encryption = encryptionOf(encrypt);
    smtp->setServer(serverAddress, serverPort, encryption);
    // Without a password there is nothing to log in with: the mail goes out without a login.
    if (authEnable && !authPassword.isEmpty()) {
        smtp->setCredentials(authAccount.toLocal8Bit(), authPassword.toLocal8Bit());
        if (encryption == SmtpClient::NoEncryption && !plainLoginWarned && !isThisMachine(serverAddress)) {
            plainLoginWarned = true;
            qCWarning(lcServiceEMail, "the login to %s goes over a connection without encryption: "
                                      "the password can be read on the way",
                      MailAddress::loggable(serverAddress).constData());
        }
    }
}

void ServiceEMailPrivate::closeSession()
{
    lingerTimer->stop();
    if (!smtp)
        return;
    // Possibly from within its own signal: it goes from the event loop, and
    // says goodbye to the server then.
    QObject::disconnect(smtp, nullptr, q, nullptr);
    smtp->deleteLater();
    smtp = nullptr;
}

int ServiceEMailPrivate::indexOf(quint64 id) const
{
    for (int i = 0; i < queue.size(); ++i) {
        if (queue.at(i).id == id)
            return i;
    }
    return -1;
}

QString ServiceEMailPrivate::describe(const PendingMail &mail) const
{
    return QStringLiteral("\"%1\" (%2) of %3")
        .arg(QString::fromUtf8(MailAddress::loggable(mail.message.subject)),
             QString::fromUtf8(MailAddress::loggable(mail.message.body.section(QLatin1Char('\r'), 0, 0))),
             mail.message.date.toString(QLatin1String(kLogTimeFormat)));
}

void ServiceEMailPrivate::endMail(int index, const QString &failure)
{
    const PendingMail mail = queue.takeAt(index);
    if (mail.kept && (failure.isEmpty() || mail.reachedSome))
        qCInfo(lcServiceEMail, "the mail %s, kept by a program that has ended, is sent", qUtf8Printable(describe(mail)));
    if (mail.kind != PendingMail::TestMail)
        queueChanged(false);
    // A mail that reached some of its recipients counts as sent.
    reportEndLater(mail.reachedSome ? QString() : failure);
}

// Every end of a mail is reported from the event loop, in the order the mails ended.
void ServiceEMailPrivate::reportEndLater(const QString &failure)
{
    QMetaObject::invokeMethod(
        q, [this, failure]() { reportEnd(failure); }, Qt::QueuedConnection);
}

static QString failureText(SmtpClient::Outcome outcome)
{
    switch (outcome) {
    case SmtpClient::Delivered:
        return QString();
    case SmtpClient::EncryptionFailed:
        return ServiceEMail::tr("encryption failed");
    case SmtpClient::AuthenticationFailed:
        return ServiceEMail::tr("authentication failed");
    case SmtpClient::SendingFailed:
        return ServiceEMail::tr("sending failed");
    case SmtpClient::ConnectionFailed:
        break;
    }
    return ServiceEMail::tr("connection failed");
}

void ServiceEMailPrivate::attemptEnded(QObject *client)
{
    if (!smtp || client != smtp)
        return;  // not the end of the current mail
    if (stopWait)
        stopWait->quit();  // the program ends once this answer is taken in
    const SmtpClient::Result result = smtp->result();
    const int index = indexOf(std::exchange(currentId, 0));
    if (index < 0) {
        pump();
        return;
    }
    PendingMail &mail = queue[index];
    if (mail.kind != PendingMail::TestMail)
        queueChanged(false);  // its recipients may change below
    for (const QString &recipient : result.refused)
        reportAddressOnce(QStringLiteral("refused ") + recipient,
                          QStringLiteral("the server refuses the recipient <%1> (%2); it is skipped")
                              .arg(QString::fromUtf8(MailAddress::loggable(recipient)),
                                   QString::fromUtf8(MailAddress::loggable(result.replies.value(recipient)))));
    for (const QString &recipient : result.deferred)
        reportAddressOnce(QStringLiteral("deferred ") + recipient,
                          QStringLiteral("the server puts off the recipient <%1> (%2); it gets the mail later")
                              .arg(QString::fromUtf8(MailAddress::loggable(recipient)),
                                   QString::fromUtf8(MailAddress::loggable(result.replies.value(recipient)))));

    if (result.outcome == SmtpClient::Delivered) {
        failures = 0;
        // A new mail got through: the mails that waited go now.
        if (std::exchange(probing, false))
            retryTimer->stop();
        mail.reachedSome = true;
        mail.remaining = result.deferred;
        if (mail.remaining.isEmpty())
            endMail(index, QString());
        else
            putOff(mail, result);
        if (sessionStale)
            closeSession();
        pump();
        return;
    }

    // After a failure the connection is gone; the next attempt opens another.
    closeSession();
    for (const QString &recipient : result.refused)
        mail.remaining.removeAll(recipient);  // refused for good: skipped
    if (result.temporary && mail.kind != PendingMail::TestMail) {
        if (std::exchange(sessionStale, false)) {
            // The settings changed meanwhile: the new ones are tried at once.
        } else if (result.reusedConnection) {
            // The server may have closed a connection that waited for this
            // message: once more on a new one, at once. The session ends
            // above, so that attempt's connection is new and a failure there
            // counts as the server's.
        } else if (mail.reachedSome) {
            // Only the recipients that the server put off wait; the other
            // mails go on.
            putOff(mail, result);
        } else {
            serverFailed(result);
        }
        pump();
        return;
    }

    qCWarning(lcServiceEMail, "the mail %s is not sent: %s", qUtf8Printable(describe(mail)),
              qUtf8Printable(result.reason));
    endMail(index, failureText(result.outcome));
    pump();
}

// The wait after so many failed attempts in a row: the last delay repeats.
int ServiceEMailPrivate::retryDelay(int failedAttempts) const
{
    return retryDelaysMs.isEmpty() ? 0 : retryDelaysMs.at(qMin(failedAttempts, retryDelaysMs.size() - 1));
}

// The server could not take the mail for a while: every mail waits.
void ServiceEMailPrivate::serverFailed(const SmtpClient::Result &result)
{
    if (std::exchange(probing, false) && retryTimer->isActive()) {
        // A new mail found the server still down: the waits stay as they were.
        giveUpOld(result);
        const int waiting = waitingForServer();
        if (waiting > 0)
            qCWarning(lcServiceEMail, "the server %s:%d still cannot take mail: %s; %d mail(s) wait, the next attempt "
                                      "in %d s",
                      MailAddress::loggable(serverAddress).constData(), serverPort, qUtf8Printable(result.reason),
                      waiting, int((retryTimer->remainingTime() + 999) / 1000));
        else
            retryTimer->stop();
        return;
    }
    const int delayMs = retryDelay(failures++);
    retryTimer->start(delayMs);
    giveUpOld(result);
    const int waiting = waitingForServer();  // while the retry timer runs: every mail but the test mails
    if (waiting > 0)
        qCWarning(lcServiceEMail, "the server %s:%d cannot take mail now: %s; %d mail(s) wait, the next attempt in %d s",
                  MailAddress::loggable(serverAddress).constData(), serverPort, qUtf8Printable(result.reason),
                  waiting, (delayMs + 999) / 1000);
    else
        retryTimer->stop();
}

// The server took a mail for some recipients and put off the others: the
// mail waits for them alone.
void ServiceEMailPrivate::putOff(PendingMail &mail, const SmtpClient::Result &result)
{
    if (ageMs(mail) >= giveUpAfterMs) {
        const QString reason =
            result.reason.isEmpty() ? result.replies.value(mail.remaining.value(0)) : result.reason;
        qCWarning(lcServiceEMail, "the mail %s is given up for %s after %lld minutes: %s",
                  qUtf8Printable(describe(mail)),
                  MailAddress::loggable(mail.remaining.join(QStringLiteral(", "))).constData(),
                  ageMs(mail) / 60000, MailAddress::loggable(reason).constData());
        // It reached the others: it counts as sent.
        endMail(indexOf(mail.id), QString());
        return;
    }
    mail.notBefore = QDeadlineTimer(retryDelay(mail.deferrals++));
}

// After a failed attempt: the mails made long enough ago are given up.
void ServiceEMailPrivate::giveUpOld(const SmtpClient::Result &result)
{
    for (int i = 0; i < queue.size();) {
        const PendingMail &mail = queue.at(i);
        if (mail.kind == PendingMail::TestMail || ageMs(mail) < giveUpAfterMs) {
            ++i;
            continue;
        }
        qCWarning(lcServiceEMail, "the mail %s is given up after %lld minutes: %s", qUtf8Printable(describe(mail)),
                  ageMs(mail) / 60000, qUtf8Printable(result.reason));
        endMail(i, failureText(result.outcome));
    }
}

void ServiceEMailPrivate::openSpool()
{
    if (spool.isOpen())
        return;
    const QString folder = settings->dataPath() + QLatin1String(kSpoolFolder);
    QString problem;
    if (spool.open(folder, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), &problem)) {
        spoolProblem.clear();
        return;
    }
    problem = QStringLiteral("%1: %2").arg(folder, problem);
    if (problem != spoolProblem)
        qCWarning(lcServiceEMail, "mails that wait for the server cannot be kept for a later run: %s",
                  qUtf8Printable(problem));
    spoolProblem = problem;
}

// Takes in the mails that programs which have ended kept, and sends them.
void ServiceEMailPrivate::takeOverSpools()
{
    if (stopping)
        return;
    openSpool();
    const int before = queue.size();
    spool.takeOver([this](const QList<SpooledMail> &mails, const QString &file) { return keepTakenOver(mails, file); });
    if (queue.size() == before)
        return;
    // New to this program, they are tried at once, as a new mail is.
    if (serverDown())
        probing = true;
    pump();
}

// The mails of a program that has ended join the queue (a mail this program
// has already is not taken twice) and are written to this program's spool
// before their old file goes.
bool ServiceEMailPrivate::keepTakenOver(const QList<SpooledMail> &mails, const QString &file)
{
    QSet<QByteArray> known;
    for (const PendingMail &mail : qAsConst(queue))
        known.insert(mail.message.messageId);
    const int before = queue.size();
    for (const SpooledMail &spooled : mails) {
        if (known.contains(spooled.message.messageId) || spooled.remaining.isEmpty())
            continue;
        PendingMail mail;
        mail.kind = spooled.kind == SpooledMail::ReportMail ? PendingMail::ReportMail : PendingMail::AlarmMail;
        mail.id = ++lastId;
        mail.kept = true;
        mail.message = spooled.message;
        mail.remaining = spooled.remaining;
        mail.reachedSome = spooled.reachedSome;
        queue << mail;
    }
    QString problem;
    if (!writeSpool(&problem)) {
        queue.erase(queue.begin() + before, queue.end());
        qCWarning(lcServiceEMail, "the mails kept in %s are not taken over: %s cannot be written: %s",
                  qUtf8Printable(file), qUtf8Printable(spool.filePath()), qUtf8Printable(problem));
        return false;
    }
    qCInfo(lcServiceEMail, "%d mail(s) that a program which has ended kept in %s are taken over", int(queue.size() - before),
           qUtf8Printable(file));
    for (int i = before; i < queue.size(); ++i)
        qCInfo(lcServiceEMail, "the mail %s waits to be sent", qUtf8Printable(describe(queue.at(i))));
    return true;
}

// The queue changed: the spool follows as soon as the event loop comes round
// after a new mail (a burst of alarms in one round makes one write), a
// little later after a mail that only left.
void ServiceEMailPrivate::queueChanged(bool added)
{
    if (!spool.isOpen())
        return;
    const int delay = added ? 0 : kSpoolLaterMs;
    if (!spoolTimer->isActive() || spoolTimer->remainingTime() > delay)
        spoolTimer->start(delay);
}

// Writes every mail but the test mails to the spool.
bool ServiceEMailPrivate::writeSpool(QString *problem)
{
    spoolTimer->stop();
    QList<SpooledMail> mails;
    for (const PendingMail &mail : qAsConst(queue)) {
        if (mail.kind == PendingMail::TestMail)
            continue;
        SpooledMail spooled;
        spooled.kind = mail.kind == PendingMail::ReportMail ? SpooledMail::ReportMail : SpooledMail::AlarmMail;
        spooled.message = mail.message;
        spooled.message.senderName.clear();
        spooled.message.senderAddress.clear();
        spooled.remaining = mail.remaining;
        spooled.reachedSome = mail.reachedSome;
        mails << spooled;
    }
    return spool.write(mails, problem);
}

void ServiceEMailPrivate::writeSpoolOrTell()
{
    if (!spool.isOpen())
        return;
    static WriteHealth spoolWrites(lcServiceEMail, QStringLiteral("the waiting mails to their spool"));
    QString problem;
    spoolWrites.report(writeSpool(&problem), spool.filePath() + QStringLiteral(": ") + problem);
}

// The program ends: the mail on its way gets a moment for the server's
// answer; every mail still waiting is kept for the next program.
void ServiceEMailPrivate::atStop()
{
    if (stopping)
        return;
    stopping = true;
    retryTimer->stop();
    deferTimer->stop();
    lingerTimer->stop();
    timer->stop();
    if (smtp && smtp->isBusy() && currentId != 0) {
        QEventLoop wait;
        stopWait = &wait;
        QTimer::singleShot(kStopGraceMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        stopWait = nullptr;
    }
    writeSpoolOrTell();
    bool kept = false;
    for (const PendingMail &mail : qAsConst(queue)) {
        if (mail.kind == PendingMail::TestMail)
            continue;
        kept = true;
        if (spool.isOpen())
            qCWarning(lcServiceEMail, "the mail %s is not sent yet; it is kept for later in %s",
                      qUtf8Printable(describe(mail)), qUtf8Printable(spool.filePath()));
        else
            qCWarning(lcServiceEMail, "the mail %s is not sent and is lost: %s", qUtf8Printable(describe(mail)),
                      qUtf8Printable(spoolProblem));
    }
    if (!kept)
        spool.close();
}

ServiceEMail::ServiceEMail()
    : d(new ServiceEMailPrivate(this))
{
    d->loadSettings();
    connect(d->timer, &QTimer::timeout, this, &ServiceEMail::onTimerTimeout);
    d->updateTimer();
    // At the end of the program the waiting mails are kept for the next one.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this]() { d->atStop(); });
    // The mails that a program which ended left behind go out from here.
    d->takeOverSpools();
}

ServiceEMail::~ServiceEMail()
{
    delete d;
}

ServiceEMail *ServiceEMail::instance()
{
    static ServiceEMail *service = new ServiceEMail;
    return service;
}

QStringList ServiceEMail::receivers() const
{
    QStringList result;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("select user from %1;").arg(Database::tableName(Database::TableEMailUser)))) {
        qCWarning(lcServiceEMail, "cannot read the recipients: %s", qPrintable(query.lastError().text()));
        return result;
    }
    while (query.next())
        result << query.value(0).toString();
    return result;
}

void ServiceEMail::sendAlarmEMail(const QString &text)
{
    if (!d->enable)
        return;
    const QStringList recipients = receivers();
    if (recipients.isEmpty())
        return;
    d->enqueue(PendingMail::AlarmMail, recipients, tr("UPS Alarm"), text);
}

bool ServiceEMail::sendEMailToUsers(const QString &subject, const QString &text, const QString &attachmentPath)
{
    const QStringList recipients = receivers();
    if (recipients.isEmpty())
        return false;
    QList<MailAttachment> attachments;
    if (!attachmentPath.isEmpty()) {
        MailAttachment attachment;
        attachment.fileName = QFileInfo(attachmentPath).fileName();
        attachment.contentType = QByteArrayLiteral("application/octet-stream");
        QFile file(attachmentPath);
        if (file.open(QIODevice::ReadOnly))
            attachment.data = file.readAll();
        else
            qCWarning(lcServiceEMail, "cannot read the attachment %s: %s", qPrintable(attachmentPath),
                      qPrintable(file.errorString()));
        attachments << attachment;
    }
    return d->enqueue(PendingMail::ReportMail, recipients, subject, text, attachments);
}

void ServiceEMail::setClock(const Clock &clock)
{
    d->clock = clock;
}

void ServiceEMail::setRetryDelays(const QVector<int> &delaysMs, qint64 giveUpAfterMs)
{
    d->retryDelaysMs = delaysMs;
    d->giveUpAfterMs = giveUpAfterMs;
}

void ServiceEMail::onSettingsChanged()
{
    const QVariantList before = d->mailSettings();
    d->loadSettings();
    if (d->mailSettings() != before)
        d->mailSettingsChanged();
    // The daily report's check follows the switches as they now stand.
    d->updateTimer();
    // The service reads its settings again when the desktop program has
    // ended: the mails it left go out from here.
    d->takeOverSpools();
}

void ServiceEMail::onTimerTimeout()
{
    // Once a day, at the first tick at or after the set time.
    const QDate day = d->dailyTrigger.due(d->now(), d->dailyTime);
    if (day.isValid())
        sendDailyReport(day.addDays(-1));
}

void ServiceEMail::sendDailyReport(const QDate &day)
{
    const QStringList recipients = receivers();
    if (recipients.isEmpty())
        return;
    MailAttachment attachment;
    if (!buildDailyReport(day, &attachment.data)) {
        // Nothing stale goes out: an older record.xlsx at the path is not mailed.
        qCWarning(lcServiceEMail, "the daily report of %s is not sent: its workbook could not be written",
                  qPrintable(day.toString(Qt::ISODate)));
        return;
    }
    attachment.fileName = QStringLiteral("record.xlsx");
    attachment.contentType = QByteArrayLiteral("application/octet-stream");
    d->enqueue(PendingMail::ReportMail, recipients, tr("Daily Report"), tr("UPS daily report."), {attachment});
}

bool ServiceEMail::buildDailyReport(const QDate &day, QByteArray *workbook)
{
    // The bytes mailed are those of this workbook, even if another program
    // replaces the file at the path in the meantime.
    return DailyReport::build(DailyReport::workbookPath(d->settings->dataPath()), day, workbook);
}

// Every end of an attempt comes to one place; the client's result tells the rest.
void ServiceEMail::onConnectionFailed()
{
    d->attemptEnded(sender());
}

void ServiceEMail::onEncryptionFailed()
{
    d->attemptEnded(sender());
}

void ServiceEMail::onAuthenticationFailed()
{
    d->attemptEnded(sender());
}

void ServiceEMail::onMailFinished()
{
    d->attemptEnded(sender());
}

void ServiceEMail::onSendingFailed()
{
    d->attemptEnded(sender());
}

#ifndef TOLVANE_SERVICE
// The desktop program: the recipient model, the end of each mail as a signal,
// the properties of the settings page and the test mail.

void ServiceEMailPrivate::makeUserModel()
{
    userModel = new ListModelEMailUser;
}

void ServiceEMailPrivate::deleteUserModel()
{
    delete userModel;
}

void ServiceEMailPrivate::reportEnd(const QString &failure)
{
    if (failure.isEmpty())
        emit q->emailFinished();
    else
        emit q->emailFailed(failure);
}

void ServiceEMailPrivate::setDailyTimePart(int part, int value)
{
    const QTime base = dailyTime.isValid() ? dailyTime : QTime(0, 0);
    int parts[3] = {base.hour(), base.minute(), base.second()};
    if (dailyTime.isValid() && parts[part] == value)
        return;
    parts[part] = value;
    const QTime time(parts[0], parts[1], parts[2]);
    if (!time.isValid()) {
        qCWarning(lcServiceEMail, "%d does not fit into the daily report time", value);
        return;
    }
    dailyTime = time;
    settings->setSettings(Settings::EMailDailyTime, time.toString(QLatin1String(kTimeFormat)));
}

bool ServiceEMail::enable() const { return d->enable; }
QString ServiceEMail::serverAddress() const { return d->serverAddress; }
int ServiceEMail::serverPort() const { return d->serverPort; }
QString ServiceEMail::senderName() const { return d->senderName; }
QString ServiceEMail::senderAddress() const { return d->senderAddress; }
int ServiceEMail::encrypt() const { return d->encrypt; }
bool ServiceEMail::authEnable() const { return d->authEnable; }
QString ServiceEMail::authAccount() const { return d->authAccount; }
QString ServiceEMail::authPassword() const { return d->authPassword; }
bool ServiceEMail::dailyEnable() const { return d->dailyEnable; }
int ServiceEMail::dailyHour() const { return d->dailyTime.hour(); }
int ServiceEMail::dailyMinute() const { return d->dailyTime.minute(); }
int ServiceEMail::dailySecond() const { return d->dailyTime.second(); }
QString ServiceEMail::addressPattern() const { return MailAddress::pattern(); }

void ServiceEMail::setEnable(bool enable)
{
    if (storeSetting(d->enable, enable, Settings::EMailEnable)) {
        d->updateTimer();
        d->mailSettingsChanged();
    }
}

void ServiceEMail::setServerAddress(const QString &address)
{
    if (storeSetting(d->serverAddress, address, Settings::EMailServerAddress))
        d->mailSettingsChanged();
}

void ServiceEMail::setServerPort(int port)
{
    if (port < 0 || port > 65535) {
        qCWarning(lcServiceEMail, "%d is no server port; the port stays %d", port, d->serverPort);
        return;
    }
    if (storeSetting(d->serverPort, port, Settings::EMailServerPort))
        d->mailSettingsChanged();
}

void ServiceEMail::setSenderName(const QString &name)
{
    if (storeSetting(d->senderName, name, Settings::EMailSenderName))
        d->mailSettingsChanged();
}

void ServiceEMail::setSenderAddress(const QString &address)
{
    if (storeSetting(d->senderAddress, address, Settings::EMailSenderAddress))
        d->mailSettingsChanged();
}

void ServiceEMail::setEncrypt(int encrypt)
{
    if (storeSetting(d->encrypt, encrypt, Settings::EMailEncrypt))
        d->mailSettingsChanged();
}

void ServiceEMail::setAuthEnable(bool enable)
{
    if (storeSetting(d->authEnable, enable, Settings::EMailAuthEnable))
        d->mailSettingsChanged();
}

void ServiceEMail::setAuthAccount(const QString &account)
{
    if (storeSetting(d->authAccount, account, Settings::EMailAuthName))
        d->mailSettingsChanged();
}

void ServiceEMail::setAuthPassword(const QString &password)
{
    // Not raw: the store enciphers the password.
    if (storeSetting(d->authPassword, password, Settings::EMailAuthPassword))
        d->mailSettingsChanged();
}

void ServiceEMail::setDailyEnable(bool enable)
{
    if (storeSetting(d->dailyEnable, enable, Settings::EMailDailyEnable))
        d->updateTimer();
}

void ServiceEMail::setDailyHour(int hour)
{
    d->setDailyTimePart(0, hour);
}

void ServiceEMail::setDailyMinute(int minute)
{
    d->setDailyTimePart(1, minute);
}

void ServiceEMail::setDailySecond(int second)
{
    d->setDailyTimePart(2, second);
}

ListModelEMailUser *ServiceEMail::userModel() const
{
    return d->userModel;
}

void ServiceEMail::sendTestEMail()
{
    d->enqueue(PendingMail::TestMail, {d->senderAddress}, tr("Test E-Mail"), tr("This is a test E-Mail!"));
}

#else
// The service program: no recipient model, and the end of a mail is reported nowhere.

void ServiceEMailPrivate::makeUserModel() {}

void ServiceEMailPrivate::deleteUserModel() {}

void ServiceEMailPrivate::reportEnd(const QString &) {}

#endif
