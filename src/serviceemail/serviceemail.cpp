#include "serviceemail/serviceemail.h"

#include "database/database.h"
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

namespace {

const char kTimeFormat[] = "hh:mm:ss";
const int kTimerIntervalMs = 1000;

// A mail waiting for its turn, with the server settings of the moment it was made.
struct PendingMail {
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
    void enqueue(const QStringList &recipients, const QString &subject, const QString &text,
                 const QList<MailAttachment> &attachments = QList<MailAttachment>());
    void startNext();
    void mailEnded(QObject *client, const QString &failure);
#ifndef TOLVANE_SERVICE
    void setDailyTimePart(int part, int value);
#endif

    ServiceEMail *q;
#ifndef TOLVANE_SERVICE
    ListModelEMailUser *userModel = nullptr;
#endif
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
    QQueue<PendingMail> queue;
    ServiceEMail::Clock clock;
    DailyReport::Trigger dailyTrigger;
};

ServiceEMailPrivate::ServiceEMailPrivate(ServiceEMail *owner)
    : q(owner)
{
#ifndef TOLVANE_SERVICE
    userModel = new ListModelEMailUser;
#endif
    settings = Settings::instance();
    timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("dailyReportTimer"));
    timer->setInterval(kTimerIntervalMs);
}

ServiceEMailPrivate::~ServiceEMailPrivate()
{
    delete timer;
    delete smtp;
#ifndef TOLVANE_SERVICE
    delete userModel;
#endif
}

void ServiceEMailPrivate::loadSettings()
{
    // Not raw: the password comes back decoded.
    enable = settings->getSettings(Settings::EMailEnable).toBool();
    serverAddress = settings->getSettings(Settings::EMailServerAddress).toString();
    const int port = settings->getSettings(Settings::EMailServerPort).toInt();
    if (port < 0 || port > 65535)
        qWarning("Mail: the stored server port %d is out of range; it is read as %d", port, port & 0xffff);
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
    return clock ? clock() : QDateTime::currentDateTime();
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

void ServiceEMailPrivate::enqueue(const QStringList &recipients, const QString &subject, const QString &text,
                                  const QList<MailAttachment> &attachments)
{
    PendingMail mail;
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
    queue.enqueue(mail);
    startNext();
}

void ServiceEMailPrivate::startNext()
{
    if (smtp || queue.isEmpty())
        return;
    PendingMail mail = queue.dequeue();
    smtp = new SmtpClient;
    QObject::connect(smtp, &SmtpClient::connectionFailed, q, &ServiceEMail::onConnectionFailed);
    QObject::connect(smtp, &SmtpClient::encryptionFailed, q, &ServiceEMail::onEncryptionFailed);
    QObject::connect(smtp, &SmtpClient::authenticationFailed, q, &ServiceEMail::onAuthenticationFailed);
    QObject::connect(smtp, &SmtpClient::sendingFailed, q, &ServiceEMail::onSendingFailed);
    QObject::connect(smtp, &SmtpClient::finished, q, &ServiceEMail::onMailFinished);
    smtp->setServer(mail.host, mail.port, mail.encryption);
    if (mail.login)
        smtp->setCredentials(mail.user, mail.password);
    smtp->send(mail.message);  // the outcome always comes later, from the event loop
}

void ServiceEMailPrivate::mailEnded(QObject *client, const QString &failure)
{
    if (!smtp || client != smtp)
        return;  // not the end of the current mail
    smtp->deleteLater();
    smtp = nullptr;
#ifndef TOLVANE_SERVICE
    if (failure.isEmpty())
        emit q->emailFinished();
    else
        emit q->emailFailed(failure);
#else
    Q_UNUSED(failure)
#endif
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
        qWarning("Mail: cannot read the recipients: %s", qPrintable(query.lastError().text()));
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
    d->enqueue(recipients, tr("UPS Alarm"), text);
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
            qWarning("Mail: cannot read the attachment %s: %s", qPrintable(attachmentPath),
                     qPrintable(file.errorString()));
        attachments << attachment;
    }
    d->enqueue(recipients, subject, text, attachments);
    return true;
}

void ServiceEMail::setClock(const Clock &clock)
{
    d->clock = clock;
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
        qWarning("Mail: the daily report of %s is not sent: its workbook could not be written",
                 qPrintable(day.toString(Qt::ISODate)));
        return;
    }
    attachment.fileName = QStringLiteral("record.xlsx");
    attachment.contentType = QByteArrayLiteral("application/octet-stream");
    d->enqueue(recipients, tr("Daily Report"), tr("UPS daily report."), {attachment});
}

bool ServiceEMail::buildDailyReport(const QDate &day, QByteArray *workbook)
{
    // The bytes mailed are those of this workbook, even if another program
    // replaces the file at the path in the meantime.
    return DailyReport::build(d->settings->dataPath() + QStringLiteral("/record.xlsx"), day, workbook);
}

void ServiceEMail::onConnectionFailed()
{
    d->mailEnded(sender(), tr("connection failed"));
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
        qWarning("Mail: %d does not fit into the daily report time", value);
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
        qWarning("Mail: %d is no server port; the port stays %d", port, d->serverPort);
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
    d->enqueue({d->senderAddress}, tr("Test E-Mail"), tr("This is a test E-Mail!"));
}

#endif
