#include "serviceemail/serviceemail.h"

#include "database/database.h"
#include "log/logcategories.h"
#include "serviceemail/dailyreport.h"
#include "serviceemail/smtpclient.h"
#include "settings/settings.h"

#ifndef TOLVANE_SERVICE
#include "models/listmodelemailuser.h"
#endif

#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {

const char kTimeFormat[] = "hh:mm:ss";
const int kTimerIntervalMs = 1000;
// Mails held at most, the one being sent included; beyond it the oldest
// waiting alarm mail gives way.
const int kMaxMails = 200;

// A mail waiting for its turn, with the server settings of the moment it was made.
struct PendingMail {
    enum Kind { AlarmMail, ReportMail, TestMail };
    Kind kind = AlarmMail;
    int attempts = 0;  // attempts that could not reach the server
    QString host;
    int port = 0;
    SmtpClient::Encryption encryption = SmtpClient::NoEncryption;
    bool login = false;
    QByteArray user;
    QByteArray password;
    MailMessage message;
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

} // namespace

class ServiceEMailPrivate
{
public:
    explicit ServiceEMailPrivate(ServiceEMail *owner);
    ~ServiceEMailPrivate();

    void loadSettings();
    QDateTime now() const;
    void updateTimer();
    void enqueue(PendingMail::Kind kind, const QStringList &recipients, const QString &subject,
                 const QString &text, const QList<MailAttachment> &attachments = QList<MailAttachment>());
    void makeRoom();
    void startNext();
    void mailEnded(QObject *client, const QString &failure, bool mayPass = false);
    void setDailyTimePart(int part, int value);  // desktop only

    // What the flavours do differently, defined once for each at the end of
    // this file: the recipient model (desktop only) and the report of the end
    // of a mail (signals in the desktop program, nothing in the service).
    void makeUserModel();
    void deleteUserModel();
    void reportEnd(const QString &failure);

    ServiceEMail *q;
    ListModelEMailUser *userModel = nullptr;
    Settings *settings = nullptr;
    SmtpClient *smtp = nullptr;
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
    QQueue<PendingMail> queue;  // mails waiting, in order; the first may wait for another attempt
    PendingMail current;        // the mail being sent, while smtp is set
    QTimer *retryTimer = nullptr;
    QVector<int> retryDelaysMs = {10 * 1000, 60 * 1000, 5 * 60 * 1000};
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
    QObject::connect(retryTimer, &QTimer::timeout, owner, [this]() { startNext(); });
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

void ServiceEMailPrivate::enqueue(PendingMail::Kind kind, const QStringList &recipients, const QString &subject,
                                  const QString &text, const QList<MailAttachment> &attachments)
{
    PendingMail mail;
    mail.kind = kind;
    mail.host = serverAddress;
    mail.port = serverPort;
    mail.encryption = encryptionOf(encrypt);
    // Without a password there is nothing to log in with: the mail goes out without a login.
    mail.login = authEnable && !authPassword.isEmpty();
    if (mail.login) {
        mail.user = authAccount.toLocal8Bit();
        mail.password = authPassword.toLocal8Bit();
    }
    mail.message.senderName = senderName;
    mail.message.senderAddress = senderAddress;
    mail.message.recipients = recipients;
    mail.message.subject = subject;
    mail.message.body = text + QStringLiteral("\r\n\t\t\t\t") + ServiceEMail::tr("From Wendra");
    mail.message.attachments = attachments;
    makeRoom();
    queue.enqueue(mail);
    startNext();
}

void ServiceEMailPrivate::makeRoom()
{
    if (queue.size() + (smtp ? 1 : 0) < kMaxMails || queue.isEmpty())
        return;
    const auto isAlarm = [](const PendingMail &mail) { return mail.kind == PendingMail::AlarmMail; };
    const auto alarm = std::find_if(queue.begin(), queue.end(), isAlarm);
    const int index = alarm == queue.end() ? 0 : int(alarm - queue.begin());
    if (index == 0)
        retryTimer->stop();  // the wait was this mail's
    const PendingMail dropped = queue.takeAt(index);
    qCWarning(lcServiceEMail, "%d mails are waiting for the server; the oldest %s mail (\"%s\") is dropped",
              kMaxMails, isAlarm(dropped) ? "alarm" : "waiting",
              qPrintable(dropped.message.body.section(QLatin1Char('\r'), 0, 0)));
    // Like every end of a mail, reported from the event loop.
    QMetaObject::invokeMethod(
        q, [this]() { reportEnd(ServiceEMail::tr("connection failed")); }, Qt::QueuedConnection);
}

void ServiceEMailPrivate::startNext()
{
    if (smtp || queue.isEmpty())
        return;
    int next = 0;
    if (retryTimer->isActive()) {
        // The first mail waits for another attempt and the others keep their
        // places behind it; only a test mail, whose answer the settings page
        // awaits, goes out in the meantime.
        const auto isTest = [](const PendingMail &mail) { return mail.kind == PendingMail::TestMail; };
        const auto test = std::find_if(queue.begin(), queue.end(), isTest);
        if (test == queue.end())
            return;
        next = int(test - queue.begin());
    }
    current = queue.takeAt(next);
    smtp = new SmtpClient;
    QObject::connect(smtp, &SmtpClient::connectionFailed, q, &ServiceEMail::onConnectionFailed);
    QObject::connect(smtp, &SmtpClient::encryptionFailed, q, &ServiceEMail::onEncryptionFailed);
    QObject::connect(smtp, &SmtpClient::authenticationFailed, q, &ServiceEMail::onAuthenticationFailed);
    QObject::connect(smtp, &SmtpClient::sendingFailed, q, &ServiceEMail::onSendingFailed);
    QObject::connect(smtp, &SmtpClient::finished, q, &ServiceEMail::onMailFinished);
    smtp->setServer(current.host, current.port, current.encryption);
    if (current.login)
        smtp->setCredentials(current.user, current.password);
    smtp->send(current.message);  // the outcome always comes later, from the event loop
}

void ServiceEMailPrivate::mailEnded(QObject *client, const QString &failure, bool mayPass)
{
    if (!smtp || client != smtp)
        return;  // not the end of the current mail
    smtp->deleteLater();
    smtp = nullptr;
    if (mayPass && current.kind != PendingMail::TestMail && current.attempts < retryDelaysMs.size()) {
        // The server could not be reached: this mail, and those behind it, wait
        // for another attempt.
        const int delayMs = retryDelaysMs.at(current.attempts++);
        qCWarning(lcServiceEMail,
                  "the server %s:%d could not be reached; the mail is tried again in %d s (retry %d of %d)",
                  qPrintable(current.host), current.port, (delayMs + 999) / 1000, current.attempts,
                  int(retryDelaysMs.size()));
        queue.prepend(current);
        retryTimer->start(delayMs);
        startNext();  // a waiting test mail need not wait
        return;
    }
    current = PendingMail();
    reportEnd(failure);
    startNext();
}

ServiceEMail::ServiceEMail()
    : d(new ServiceEMailPrivate(this))
{
    d->loadSettings();
    connect(d->timer, &QTimer::timeout, this, &ServiceEMail::onTimerTimeout);
    d->updateTimer();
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
    d->enqueue(PendingMail::ReportMail, recipients, subject, text, attachments);
    return true;
}

void ServiceEMail::setClock(const Clock &clock)
{
    d->clock = clock;
}

void ServiceEMail::setRetryDelays(const QVector<int> &delaysMs)
{
    d->retryDelaysMs = delaysMs;
}

void ServiceEMail::onSettingsChanged()
{
    d->loadSettings();
    // The daily report's check follows the switches as they now stand.
    d->updateTimer();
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
    return DailyReport::build(d->settings->dataPath() + QStringLiteral("/record.xlsx"), day, workbook);
}

void ServiceEMail::onConnectionFailed()
{
    const auto *client = qobject_cast<const SmtpClient *>(sender());
    d->mailEnded(sender(), tr("connection failed"), client && client->serverUnreachable());
}

void ServiceEMail::onEncryptionFailed()
{
    d->mailEnded(sender(), tr("encryption failed"));
}

void ServiceEMail::onAuthenticationFailed()
{
    d->mailEnded(sender(), tr("authentication failed"));
}

void ServiceEMail::onMailFinished()
{
    d->mailEnded(sender(), QString());
}

void ServiceEMail::onSendingFailed()
{
    d->mailEnded(sender(), tr("sending failed"));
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

namespace {

// Stores value when it differs from field; returns whether it did.
template <typename T>
bool store(T &field, const T &value, Settings::SettingsType type)
{
    if (field == value)
        return false;
    field = value;
    Settings::instance()->setSettings(type, QVariant::fromValue(value));
    return true;
}

} // namespace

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

void ServiceEMail::setEnable(bool enable)
{
    if (store(d->enable, enable, Settings::EMailEnable))
        d->updateTimer();
}

void ServiceEMail::setServerAddress(const QString &address)
{
    store(d->serverAddress, address, Settings::EMailServerAddress);
}

void ServiceEMail::setServerPort(int port)
{
    if (port < 0 || port > 65535) {
        qCWarning(lcServiceEMail, "%d is no server port; the port stays %d", port, d->serverPort);
        return;
    }
    store(d->serverPort, port, Settings::EMailServerPort);
}

void ServiceEMail::setSenderName(const QString &name)
{
    store(d->senderName, name, Settings::EMailSenderName);
}

void ServiceEMail::setSenderAddress(const QString &address)
{
    store(d->senderAddress, address, Settings::EMailSenderAddress);
}

void ServiceEMail::setEncrypt(int encrypt)
{
    store(d->encrypt, encrypt, Settings::EMailEncrypt);
}

void ServiceEMail::setAuthEnable(bool enable)
{
    store(d->authEnable, enable, Settings::EMailAuthEnable);
}

void ServiceEMail::setAuthAccount(const QString &account)
{
    store(d->authAccount, account, Settings::EMailAuthName);
}

void ServiceEMail::setAuthPassword(const QString &password)
{
    // Not raw: the store enciphers the password.
    store(d->authPassword, password, Settings::EMailAuthPassword);
}

void ServiceEMail::setDailyEnable(bool enable)
{
    if (store(d->dailyEnable, enable, Settings::EMailDailyEnable))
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
