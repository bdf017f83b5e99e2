/*
 * Keeps each running program's unsent mails as compact JSON in a spool file of its own, inside a
 * shared folder, so that another program can send them after this one ends. open makes an owner id
 * and holds that owner's lock file for as long as the spool is open. The folder-wide lock is taken
 * only briefly: while open creates the owner lock, and during takeOver. takeOver visits each other
 * owner whose lock it can take, hands that owner's decoded mails to the caller and, unless the
 * caller refuses them, deletes the owner's files. A spool that cannot be read is renamed aside.
 */
#include "serviceemail/mailspool.h"

#include "log/logcategories.h"
#include "platform/cappedfile.h"
#include "platform/ownfolder.h"
#include "platform/replacefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <memory>

#include <unistd.h>

namespace {

// Written into every spool and required by decode; takeOver sets aside a file that carries any
// other number.
const int kFormat = 1;
// A spool holds at most a few hundred mails and a daily report or two.
const qint64 kMaxSpoolSize = 64 * 1024 * 1024;
// The folder's lock is held for a few file operations at a time.
const int kFolderLockWaitMs = 2000;
const char kFolderLockName[] = "take-over.lock";
// An owner's files are its id plus one of these suffixes: the owner lock, the spool, a set-aside
// copy, and the temporary files of a replacing write ("<id>.spool.tmp-..."), which removeOwner
// finds by that prefix.
const char kOwnerSuffix[] = ".owner";
const char kSpoolSuffix[] = ".spool";
const char kDamagedSuffix[] = ".damaged";
const char kTempSuffix[] = ".tmp-";

// Spelled as decodeMail reads it back; any kind other than ReportMail is written as "alarm".
const char *kindName(SpooledMail::Kind kind)
{
    return kind == SpooledMail::ReportMail ? "report" : "alarm";
}

QJsonArray toArray(const QStringList &list)
{
    QJsonArray array;
    for (const QString &item : list)
        array.append(item);
    return array;
}

bool toStringList(const QJsonValue &value, QStringList *list)
{
    if (!value.isArray())
        return false;
    // On a non-array or any non-string element the result is false, and the list may be left
    // partly filled; decodeMail then gives up on the whole mail.
    list->clear();
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return false;
        *list << item.toString();
    }
    return true;
}

// A header value the file may carry as it stands: printable ASCII, no blank.
bool isHeaderToken(const QByteArray &text)
{
    // The size bound matches the longest line a mail header may have. Bytes above '~' are refused
    // whether char is signed (they are negative and fail the first test) or unsigned (they fail
    // the second).
    if (text.isEmpty() || text.size() > 998)
        return false;
    for (const char c : text) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

bool decodeMail(const QJsonObject &object, SpooledMail *mail, QString *problem)
{
    const QString kind = object.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("alarm")) {
        mail->kind = SpooledMail::AlarmMail;
    } else if (kind == QLatin1String("report")) {
        mail->kind = SpooledMail::ReportMail;
    } else {
        *problem = QStringLiteral("a mail of no known kind");
        return false;
    }
    const QJsonValue date = object.value(QLatin1String("date"));
    const double milliseconds = date.toDouble(std::nan(""));
    if (!date.isDouble() || !std::isfinite(milliseconds) || std::abs(milliseconds) > 1e15) {
        *problem = QStringLiteral("a mail without a date");
        return false;
    }
    mail->message.date = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds));
    mail->message.messageId = object.value(QLatin1String("messageId")).toString().toLatin1();
    // Only a single token in angle brackets passes, such as "<x@y>"; an empty id, or one holding a
    // blank, fails.
    if (!isHeaderToken(mail->message.messageId) || !mail->message.messageId.startsWith('<')
        || !mail->message.messageId.endsWith('>')) {
        *problem = QStringLiteral("a mail without a Message-ID");
        return false;
    }
    const QJsonValue subject = object.value(QLatin1String("subject"));
    const QJsonValue body = object.value(QLatin1String("body"));
    const QJsonValue reachedSome = object.value(QLatin1String("reachedSome"));
    if (!subject.isString() || !body.isString() || !reachedSome.isBool()) {
        *problem = QStringLiteral("a mail without its texts");
        return false;
    }
    mail->message.subject = subject.toString();
    mail->message.body = body.toString();
    mail->reachedSome = reachedSome.toBool();
    if (!toStringList(object.value(QLatin1String("to")), &mail->message.recipients)
        || !toStringList(object.value(QLatin1String("remaining")), &mail->remaining)) {
        *problem = QStringLiteral("a mail without its recipients");
        return false;
    }
    // remaining must be a subset of to, so that a damaged file cannot add a recipient the mail
    // never had.
    for (const QString &recipient : qAsConst(mail->remaining)) {
        if (!mail->message.recipients.contains(recipient)) {
            *problem = QStringLiteral("a mail for a recipient it is not addressed to");
            return false;
        }
    }
    const QJsonValue attachments = object.value(QLatin1String("attachments"));
    if (!attachments.isArray()) {
        *problem = QStringLiteral("a mail without its list of attachments");
        return false;
    }
    mail->message.attachments.clear();
    for (const QJsonValue &item : attachments.toArray()) {
        // toObject on a non-object gives an empty object; its fileName is then not a string, and
        // the check below fails.
        const QJsonObject part = item.toObject();
        MailAttachment attachment;
        const QJsonValue fileName = part.value(QLatin1String("fileName"));
        attachment.contentType = part.value(QLatin1String("contentType")).toString().toLatin1();
        const QByteArray::FromBase64Result data = QByteArray::fromBase64Encoding(
            part.value(QLatin1String("data")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!fileName.isString() || !isHeaderToken(attachment.contentType) || !data) {
            *problem = QStringLiteral("an attachment that cannot be read");
            return false;
        }
        attachment.fileName = fileName.toString();
        attachment.data = *data;
        mail->message.attachments << attachment;
    }
    return true;
}

// The owner id's first part: the program's file name, in letters, digits,
// "_" and "-".
QString ownerPrefix(const QString &program)
{
    QString prefix;
    for (const QChar c : program) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        // Keeps at most 40 plain characters and drops the rest, so "my app.exe" gives "myappexe".
        // This keeps the id inside the [A-Za-z0-9_-]+ names that takeOver matches.
        if (plain && prefix.size() < 40)
            prefix += c;
    }
    return prefix.isEmpty() ? QStringLiteral("program") : prefix;
}

} // namespace

class MailSpoolPrivate
{
public:
    // The folder's lock, waited for up to kFolderLockWaitMs; null (with the
    // reason) when it cannot be had.
    std::unique_ptr<OwnFolder::Lock> lockFolder(QString *problem) const;
    QString path(const QString &owner, const char *suffix) const
    {
        // For example "<folder>/<owner>.spool".
        return folder + QLatin1Char('/') + owner + QLatin1String(suffix);
    }
    void setAside(const QString &owner, const QString &reason) const;
    void removeOwner(const QString &owner) const;

    QString folder;
    QString owner;
    std::unique_ptr<OwnFolder::Lock> ownerLock;
};

// Polls every 10 ms while the result is Held. Failed returns at once, with the reason that take
// left in problem.
std::unique_ptr<OwnFolder::Lock> MailSpoolPrivate::lockFolder(QString *problem) const
{
    const QString lockPath = folder + QLatin1Char('/') + QLatin1String(kFolderLockName);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        auto lock = std::make_unique<OwnFolder::Lock>();
        switch (lock->take(lockPath, problem)) {
        case OwnFolder::Lock::Result::Taken:
            return lock;
        case OwnFolder::Lock::Result::Failed:
            return nullptr;
        case OwnFolder::Lock::Result::Held:
            break;
        }
        if (waited.elapsed() >= kFolderLockWaitMs) {
            *problem = QStringLiteral("another program has held its lock for %1 s").arg(kFolderLockWaitMs / 1000);
            return nullptr;
        }
        QThread::msleep(10);
    }
}

void MailSpoolPrivate::setAside(const QString &owner, const QString &reason) const
{
    const QString from = path(owner, kSpoolSuffix);
    QString to = path(owner, kDamagedSuffix);
    // An earlier set-aside copy is never overwritten: the new one gets a suffix of the current
    // date and time, down to milliseconds.
    if (QFileInfo::exists(to))
        to += QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    // errno is read in the else branch straight after the failed rename, before anything else can
    // change it.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        qCWarning(lcServiceEMail, "the mail spool %s cannot be read (%s); it is set aside as %s", qUtf8Printable(from),
                  qUtf8Printable(reason), qUtf8Printable(to));
    else
        qCWarning(lcServiceEMail, "the mail spool %s cannot be read (%s) nor set aside: %s", qUtf8Printable(from),
                  qUtf8Printable(reason), qUtf8Printable(qt_error_string(errno)));
}

// Removes what an owner that is gone left: its spool file, the temporary
// files of an unfinished write and, last, its lock file.
void MailSpoolPrivate::removeOwner(const QString &owner) const
{
    // The lock file is removed last. If removal stops partway, the owner's .owner file remains, so
    // a later takeOver still finds the owner and clears the leftovers.
    QFile::remove(path(owner, kSpoolSuffix));
    const QString temporary = owner + QLatin1String(kSpoolSuffix) + QLatin1String(kTempSuffix);
    // System and Hidden are listed too, so that no leftover temporary file escapes the pattern.
    const QStringList names = QDir(folder).entryList({temporary + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
    QFile::remove(path(owner, kOwnerSuffix));
}

MailSpool::MailSpool()
    : d(new MailSpoolPrivate)
{
}

MailSpool::~MailSpool()
{
    delete d;
}

bool MailSpool::open(const QString &folder, const QString &program, QString *problem)
{
    // A second open of an open spool keeps the existing owner and returns true.
    if (isOpen())
        return true;
    if (!OwnFolder::make(folder, problem))
        return false;
    d->folder = folder;
    // For example, program "monitor", pid 812 and random 0x1a2b give "monitor-812-00001a2b". The
    // pid together with 8 hex digits makes a clash with a living owner's id unlikely.
    d->owner = QStringLiteral("%1-%2-%3")
                   .arg(ownerPrefix(program))
                   .arg(QCoreApplication::applicationPid())
                   .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    // Under the folder's lock: no taker finds the lock file before it is held.
    const std::unique_ptr<OwnFolder::Lock> folderLock = d->lockFolder(problem);
    if (!folderLock)
        return false;
    auto ownerLock = std::make_unique<OwnFolder::Lock>();
    // Any result other than Taken fails, Held included; when take gives no reason, the fallback
    // text below supplies one.
    if (ownerLock->take(d->path(d->owner, kOwnerSuffix), problem) != OwnFolder::Lock::Result::Taken) {
        if (problem->isEmpty())
            *problem = QStringLiteral("its lock file is taken");
        return false;
    }
    // This held lock is what isOpen tests, and what makes takeOver in other programs see Held and
    // skip this owner as still running.
    d->ownerLock = std::move(ownerLock);
    return true;
}

bool MailSpool::isOpen() const
{
    return d->ownerLock != nullptr;
}

QString MailSpool::filePath() const
{
    return isOpen() ? d->path(d->owner, kSpoolSuffix) : QString();
}

bool MailSpool::write(const QList<SpooledMail> &mails, QString *problem)
{
    if (!isOpen()) {
        *problem = QStringLiteral("the spool is not open");
        return false;
    }
    const QString file = filePath();
    // An empty list deletes the spool file, and a file that is already missing counts as success;
    // only the lock file remains, which close then removes.
    if (mails.isEmpty()) {
        if (::unlink(QFile::encodeName(file).constData()) == 0 || errno == ENOENT)
            return true;
        *problem = qt_error_string(errno);
        return false;
    }
    // kTempSuffix is the same suffix that removeOwner's pattern looks for when it clears an owner
    // that is gone.
    return ReplaceFile::write(file, encode(mails), 0600, problem, true, QLatin1String(kTempSuffix));
}

void MailSpool::takeOver(const std::function<bool(const QList<SpooledMail> &, const QString &)> &keep)
{
    if (!isOpen())
        return;
    QString problem;
    const std::unique_ptr<OwnFolder::Lock> folderLock = d->lockFolder(&problem);
    if (!folderLock) {
        qCWarning(lcServiceEMail, "the mails that other programs kept in %s are not looked at now: %s",
                  qUtf8Printable(d->folder), qUtf8Printable(problem));
        return;
    }
    // Owners are found by their lock or spool file; the full-length check refuses a name such as
    // "x.spool\n", which "$" alone would let through. Set-aside and temporary files never match.
    static const QRegularExpression ownerFile(QStringLiteral("^([A-Za-z0-9_-]+)\\.(owner|spool)$"));
    QSet<QString> owners;
    const QStringList names = QDir(d->folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = ownerFile.match(name);
        if (match.hasMatch() && match.capturedLength() == name.size() && match.captured(1) != d->owner)
            owners.insert(match.captured(1));
    }
    // Owners are visited in name order, which is stable from one take-over to the next.
    QStringList sorted = owners.values();
    sorted.sort();
    for (const QString &owner : qAsConst(sorted)) {
        OwnFolder::Lock lock;
        switch (lock.take(d->path(owner, kOwnerSuffix), &problem)) {
        case OwnFolder::Lock::Result::Held:
            continue;  // it runs
        case OwnFolder::Lock::Result::Failed:
            qCWarning(lcServiceEMail, "cannot tell whether the program of %s still runs: %s",
                      qUtf8Printable(d->path(owner, kSpoolSuffix)), qUtf8Printable(problem));
            continue;
        case OwnFolder::Lock::Result::Taken:
            break;  // it is gone
        }
        const QString file = d->path(owner, kSpoolSuffix);
        QByteArray content;
        // Reading is capped at kMaxSpoolSize, so a huge or runaway file is set aside instead of
        // being loaded.
        const CappedFile::Result read = CappedFile::read(file, kMaxSpoolSize, &content, &problem);
        QList<SpooledMail> mails;
        if (read == CappedFile::Read) {
            // A spool that decodes is handed to keep together with its path. When keep returns
            // false, every file of that owner stays, and the next takeOver offers the mails again.
            // An empty list skips keep.
            if (!decode(content, &mails, &problem)) {
                d->setAside(owner, problem);
            } else if (!mails.isEmpty() && !keep(mails, file)) {
                continue;  // the files stay for a later take-over
            }
        } else if (read == CappedFile::TooLarge) {
            d->setAside(owner, QStringLiteral("it is larger than %1 bytes").arg(kMaxSpoolSize));
        } else if (read != CappedFile::Missing) {
            d->setAside(owner, problem);
        }
        // Reached for a spool that was kept, empty, missing or set aside; after setAside the spool
        // name no longer exists, so only the temporary and lock files are deleted.
        d->removeOwner(owner);
    }
}

void MailSpool::close()
{
    if (!isOpen())
        return;
    // The lock file is deleted only when no spool file is left; otherwise it stays beside the
    // spool, and a later takeOver in another program finds both.
    if (!QFileInfo::exists(filePath()))
        QFile::remove(d->path(d->owner, kOwnerSuffix));
    d->ownerLock.reset();
}

QByteArray MailSpool::encode(const QList<SpooledMail> &mails)
{
    QJsonArray list;
    for (const SpooledMail &mail : mails) {
        QJsonArray attachments;
        for (const MailAttachment &attachment : mail.message.attachments) {
            attachments.append(QJsonObject{
                {QStringLiteral("fileName"), attachment.fileName},
                {QStringLiteral("contentType"), QString::fromLatin1(attachment.contentType)},
                {QStringLiteral("data"), QString::fromLatin1(attachment.data.toBase64())},
            });
        }
        // The date is stored as milliseconds since the epoch in a double; message id and content
        // type go through Latin-1 as ASCII tokens, and attachment data as Base64 text.
        list.append(QJsonObject{
            {QStringLiteral("kind"), QLatin1String(kindName(mail.kind))},
            {QStringLiteral("date"), double(mail.message.date.toMSecsSinceEpoch())},
            {QStringLiteral("messageId"), QString::fromLatin1(mail.message.messageId)},
            {QStringLiteral("subject"), mail.message.subject},
            {QStringLiteral("body"), mail.message.body},
            {QStringLiteral("to"), toArray(mail.message.recipients)},
            {QStringLiteral("remaining"), toArray(mail.remaining)},
            {QStringLiteral("reachedSome"), mail.reachedSome},
            {QStringLiteral("attachments"), attachments},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("mails"), list}})
        .toJson(QJsonDocument::Compact);
}

bool MailSpool::decode(const QByteArray &data, QList<SpooledMail> *mails, QString *problem)
{
    mails->clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // fromJson returns a null document on a parse error. A top-level array parses, but object()
    // then gives an empty object, which fails the format test below.
    if (document.isNull()) {
        *problem = QStringLiteral("it is not JSON: %1").arg(error.errorString());
        return false;
    }
    const QJsonObject top = document.object();
    // A missing format reads as 0 and fails.
    if (top.value(QLatin1String("format")).toInt() != kFormat || !top.value(QLatin1String("mails")).isArray()) {
        *problem = QStringLiteral("it is not a mail spool of format %1").arg(kFormat);
        return false;
    }
    const QJsonArray list = top.value(QLatin1String("mails")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        SpooledMail mail;
        // One bad mail rejects the whole file and clears mails, so takeOver sets the spool aside
        // instead of sending only part of it. The problem names the mail by position, for example
        // "mail 2 of 5: a mail without a date".
        if (!list.at(i).isObject() || !decodeMail(list.at(i).toObject(), &mail, problem)) {
            if (list.at(i).isObject())
                *problem = QStringLiteral("mail %1 of %2: %3").arg(i + 1).arg(list.size()).arg(*problem);
            else
                *problem = QStringLiteral("mail %1 of %2 is no object").arg(i + 1).arg(list.size());
            mails->clear();
            return false;
        }
        *mails << mail;
    }
    return true;
}
