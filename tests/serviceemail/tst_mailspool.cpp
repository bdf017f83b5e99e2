/*
 * Tests the spool of waiting mails: its JSON form from encode and decode, the refusal of damaged
 * forms, file and folder modes, and how one program takes over the mails of another that has
 * ended, with forked processes taking at once. The helpers build mails that differ only by text,
 * date and Message-ID, and the tests compare mails by these ids. takeInto wraps takeOver with a
 * callback that writes what it is given into the taker's own spool, so taken mails are kept. A
 * spool must be opened before write, filePath or takeOver. init gives each slot, and each data
 * row, a new folder under one temporary root.
 */
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "serviceemail/mailspool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The spool of the waiting mails: its file form, and how the programs of one
// data root hand each other the mails of one that has ended, each mail to one
// of them, none lost.

namespace {

SpooledMail mail(const QString &text, qint64 date, const QByteArray &id)
{
    // Both recipients start as remaining, as for a mail that has reached no one yet; decode
    // refuses a remaining address that is not among the recipients.
    SpooledMail spooled;
    spooled.message.recipients = QStringList{"ops@example.test", "b.oss@my-company.com"};
    spooled.remaining = spooled.message.recipients;
    spooled.message.subject = QStringLiteral("UPS Alarm");
    // The body ends in the same signature that the service adds, so it looks like a real alarm
    // mail.
    spooled.message.body = text + QStringLiteral("\r\n\t\t\t\tFrom Wendra");
    spooled.message.date = QDateTime::fromMSecsSinceEpoch(date);
    // The id goes between angle brackets with a fixed domain after it, so each distinct id gives a
    // distinct Message-ID.
    spooled.message.messageId = '<' + id + "@example.test>";
    return spooled;
}

QList<SpooledMail> mails(const QString &prefix, int count)
{
    // The text and id of each mail are the prefix and its index, and the dates lie 1 ms apart;
    // mails("a", 3) gives the ids a0, a1 and a2 in that order.
    QList<SpooledMail> list;
    for (int i = 0; i < count; ++i)
        list << mail(prefix + QString::number(i), 1700000000000LL + i, (prefix + QString::number(i)).toLatin1());
    return list;
}

QByteArrayList ids(const QList<SpooledMail> &list)
{
    // Message-IDs in list order; the tests compare these lists, so both the order and the content
    // of what was taken count.
    QByteArrayList result;
    for (const SpooledMail &spooled : list)
        result << spooled.message.messageId;
    return result;
}

QStringList namesIn(const QString &folder)
{
    // Hidden entries are counted too, and the names are sorted, so counts and comparisons do not
    // depend on the directory's order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Takes over what there is into spool, keeping it there; the mails taken.
QList<SpooledMail> takeInto(MailSpool &spool, QList<SpooledMail> *kept = nullptr)
{
    // Collects every list that takeOver offers, across all its calls.
    QList<SpooledMail> taken;
    spool.takeOver([&](const QList<SpooledMail> &list, const QString &) {
        taken += list;
        // Each call writes what was kept before plus everything taken so far, because write stores
        // the whole list: writing only the newest list would drop mails taken in earlier calls.
        QList<SpooledMail> all = (kept ? *kept : QList<SpooledMail>()) + taken;
        QString problem;
        const bool written = spool.write(all, &problem);
        // kept changes only after a write that succeeds, so a failed write leaves the caller's
        // list as it was.
        if (written && kept)
            *kept = all;
        // Returning false tells takeOver that these mails could not be kept.
        return written;
    });
    return taken;
}

} // namespace

class TestMailSpool : public QObject
{
    Q_OBJECT
private:
    // The spool folder of the running slot; init sets it, and open creates it.
    QString m_folder;
    // Removed with all the spool folders when the test object is destroyed.
    QTemporaryDir m_root;

private slots:
    void init()
    {
        // The static counter gives spool-1, spool-2 and so on, so no slot or row sees files left
        // by an earlier one.
        static int folders = 0;
        m_folder = m_root.path() + QStringLiteral("/spool-") + QString::number(++folders);
    }

    // What goes into the file comes back as it was: texts with line breaks
    // and tabs, non-ASCII, the recipients still to reach, an attachment.
    void fileKeepsEveryPart()
    {
        // Line breaks and a non-ASCII letter in the body check that decode gives back the same
        // text.
        SpooledMail report = mail(QString::fromUtf8("Zoë's report\r\nline two"), 1700000123456LL, "r1");
        report.kind = SpooledMail::ReportMail;
        report.remaining = QStringList{"b.oss@my-company.com"};
        report.reachedSome = true;
        // The length is given as 6 because the bytes hold a zero, and without it the array would
        // end at that zero.
        report.message.attachments << MailAttachment{QStringLiteral("record.xlsx"), "application/octet-stream",
                                                     QByteArray("PK\x03\x04\x00\xff", 6)};
        const QList<SpooledMail> before = {mail(QStringLiteral("Mains failure"), 1700000000000LL, "a1"), report};
        QList<SpooledMail> after;
        QString problem;
        // Encode and decode run in memory; no file takes part.
        QVERIFY2(MailSpool::decode(MailSpool::encode(before), &after, &problem), qPrintable(problem));
        QCOMPARE(after.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(after[i].kind, before[i].kind);
            QCOMPARE(after[i].message.date, before[i].message.date);
            QCOMPARE(after[i].message.messageId, before[i].message.messageId);
            QCOMPARE(after[i].message.subject, before[i].message.subject);
            QCOMPARE(after[i].message.body, before[i].message.body);
            QCOMPARE(after[i].message.recipients, before[i].message.recipients);
            QCOMPARE(after[i].remaining, before[i].remaining);
            QCOMPARE(after[i].reachedSome, before[i].reachedSome);
            // Inside the loop only the number of attachments is compared; the one attachment is
            // checked byte by byte below.
            QCOMPARE(after[i].message.attachments.size(), before[i].message.attachments.size());
        }
        QCOMPARE(after[1].message.attachments.first().data, report.message.attachments.first().data);
        QCOMPARE(after[1].message.attachments.first().fileName, QStringLiteral("record.xlsx"));
    }

    // Anything but a whole, sound file is refused, with the reason.
    void damagedFormsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // One real mail object from encode, so each row changes a single key of an otherwise sound
        // mail.
        const QJsonObject good = QJsonDocument::fromJson(MailSpool::encode({mail("x", 1, "g")}))
                                     .object()["mails"].toArray().first().toObject();
        // An undefined value removes the key, and any other value replaces it; the result is
        // wrapped again in a format 1 document with one mail.
        const auto with = [&good](const char *key, const QJsonValue &value) {
            QJsonObject changed = good;
            if (value.isUndefined())
                changed.remove(QLatin1String(key));
            else
                changed.insert(QLatin1String(key), value);
            return QJsonDocument(QJsonObject{{"format", 1}, {"mails", QJsonArray{changed}}}).toJson();
        };
        // The first 40 bytes of a real encoding stop in the middle of the JSON.
        QTest::newRow("cut off") << MailSpool::encode({mail("x", 1, "g")}).left(40) << "not JSON";
        QTest::newRow("empty") << QByteArray() << "not JSON";
        // A whole, well-formed document is still refused when its format is not 1.
        QTest::newRow("other format") << QByteArray("{\"format\":2,\"mails\":[]}") << "format";
        QTest::newRow("no date") << with("date", QJsonValue::Undefined) << "date";
        QTest::newRow("no Message-ID") << with("messageId", "") << "Message-ID";
        // A line break in the Message-ID would start a new header line in the sent mail.
        QTest::newRow("header in the Message-ID") << with("messageId", "<a@b>\r\nBcc: x@y") << "Message-ID";
        QTest::newRow("unknown kind") << with("kind", "test") << "kind";
        // A remaining address must be one of the mail's own recipients.
        QTest::newRow("recipient it is not for") << with("remaining", QJsonArray{"x@example.test"}) << "recipient";
        QTest::newRow("recipient not text") << with("to", QJsonArray{5}) << "recipients";
        QTest::newRow("attachment not base64")
            << with("attachments", QJsonArray{QJsonObject{{"fileName", "a"}, {"contentType", "text/plain"},
                                                          {"data", "!!"}}})
            << "attachment";
    }

    void damagedFormsAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QList<SpooledMail> list;
        QString problem;
        // A refused form also leaves the list empty, so a file that is only partly sound yields no
        // mails at all.
        QVERIFY(!MailSpool::decode(content, &list, &problem));
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        QVERIFY(list.isEmpty());
    }

    // The folder and the file are the account's alone; a spool without mail
    // has no file, and an end without mail leaves nothing behind.
    void filesAreOwnerOnly()
    {
        MailSpool spool;
        QString problem;
        QVERIFY2(spool.open(m_folder, QStringLiteral("wendra"), &problem), qPrintable(problem));
        // The file's name begins with the name given to open and a hyphen.
        QVERIFY(QFileInfo(spool.filePath()).fileName().startsWith(QStringLiteral("wendra-")));
        QVERIFY(spool.write(mails("a", 2), &problem));
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(spool.filePath()).constData(), &status), 0);
        // Only the permission bits are compared, so the file is read and written by its owner
        // alone.
        QCOMPARE(status.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(m_folder).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0700u);
        QCOMPARE(namesIn(m_folder).size(), 3);  // lock, owner, spool
        // Writing an empty list removes the file instead of leaving an empty spool.
        QVERIFY(spool.write({}, &problem));
        QVERIFY(!QFileInfo::exists(spool.filePath()));
        spool.close();
        // Only the lock that all programs of the folder share is left after close.
        QCOMPARE(namesIn(m_folder), QStringList{"take-over.lock"});
    }

    // A program that runs keeps its mails; once it has ended, the next
    // program that looks takes them, and their files go.
    void mailsOfAnEndedProgramAreTakenOnce()
    {
        QString problem;
        // Held in a unique_ptr, so it can be destroyed in the middle of the test, as a program
        // that ends.
        auto first = std::make_unique<MailSpool>();
        QVERIFY(first->open(m_folder, QStringLiteral("tolvanesvc"), &problem));
        QVERIFY(first->write(mails("a", 3), &problem));
        MailSpool second;
        QVERIFY(second.open(m_folder, QStringLiteral("wendra"), &problem));
        QVERIFY(takeInto(second).isEmpty());  // it still runs

        first.reset();  // it ends with its mails
        QList<SpooledMail> kept;
        // All three come back in the order they were written.
        QCOMPARE(ids(takeInto(second, &kept)), ids(mails("a", 3)));
        QCOMPARE(ids(kept), ids(mails("a", 3)));
        // Nothing is taken twice: the ended program's file is gone after the first take.
        QVERIFY(takeInto(second).isEmpty());
        QStringList names = namesIn(m_folder);
        names.removeAll(QStringLiteral("take-over.lock"));
        QCOMPARE(names.size(), 2);  // the second program's lock and spool
        QList<SpooledMail> onDisk;
        QFile file(second.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The taken mails are now in the second program's own file, written by takeInto's
        // callback.
        QVERIFY(MailSpool::decode(file.readAll(), &onDisk, &problem));
        QCOMPARE(ids(onDisk), ids(mails("a", 3)));
    }

    // Mails that the taker cannot keep stay where they are, for later.
    void mailsThatCannotBeKeptStay()
    {
        QString problem;
        {
            // The inner scope destroys the spool at its closing brace while its file stays with
            // two mails.
            MailSpool ended;
            QVERIFY(ended.open(m_folder, QStringLiteral("wendra"), &problem));
            QVERIFY(ended.write(mails("b", 2), &problem));
        }
        MailSpool taker;
        QVERIFY(taker.open(m_folder, QStringLiteral("tolvanesvc"), &problem));
        int offered = 0;
        // The callback refuses every list, so the mails must stay in the ended program's file.
        taker.takeOver([&offered](const QList<SpooledMail> &list, const QString &) {
            offered += list.size();
            return false;
        });
        // Both mails were offered once, in the one list of the one ended spool.
        QCOMPARE(offered, 2);
        // A later take that keeps them gets the same two mails.
        QCOMPARE(ids(takeInto(taker)), ids(mails("b", 2)));
    }

    // A spool file that cannot be read is set aside with a line, whole, and
    // the others are still taken.
    void damagedFileIsSetAside()
    {
        QString problem;
        QVERIFY(QDir().mkpath(m_folder));
        // A name of the kind a spool file has, in the folder, before any spool is opened; this is
        // why the folder is made by hand here.
        QFile damaged(m_folder + QStringLiteral("/wendra-1-deadbeef.spool"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The JSON stops after the first key, so decode gives "not JSON".
        damaged.write("{\"format\":1,\"mails\":[{\"kind\":\"alarm\"");
        damaged.close();
        {
            MailSpool ended;
            QVERIFY(ended.open(m_folder, QStringLiteral("tolvanesvc"), &problem));
            QVERIFY(ended.write(mails("c", 1), &problem));
        }
        MailSpool taker;
        QVERIFY(taker.open(m_folder, QStringLiteral("wendra"), &problem));
        // The catcher takes the log lines from here on only.
        MessageCatcher log;
        QCOMPARE(ids(takeInto(taker)), ids(mails("c", 1)));
        const QStringList lines = log.texts().filter(QStringLiteral("set aside"));
        QCOMPARE(lines.size(), 1);
        // The line names the file by its full path and the reason decode gave.
        QVERIFY2(lines.first().contains(QStringLiteral("the mail spool ") + damaged.fileName()
                                        + QStringLiteral(" cannot be read (it is not JSON")),
                 qPrintable(lines.first()));
        // It is renamed with the same base name and the ending .damaged, so it is no longer taken
        // as a spool.
        QVERIFY(lines.first().endsWith(QStringLiteral("it is set aside as ") + m_folder
                                       + QStringLiteral("/wendra-1-deadbeef.damaged")));
        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/wendra-1-deadbeef.damaged")));
        QVERIFY(!damaged.exists());
        // A second take neither takes nor logs it again.
        QVERIFY(takeInto(taker).isEmpty());
        QCOMPARE(log.texts().filter(QStringLiteral("set aside")).size(), 1);
    }

    // Several programs look at once at the spools of many that have ended:
    // every mail goes to exactly one of them, none is lost.
    void takersAtOnceTakeEachMailOnce()
    {
        // 12 ended spools of 5 mails each make 60 distinct ids to find.
        const int ended = 12;
        const int perSpool = 5;
        QString problem;
        for (int owner = 0; owner < ended; ++owner) {
            MailSpool spool;
            // Each spool is destroyed at the end of the loop body, so all 12 count as ended; each
            // mail prefix such as "o3-" makes the ids distinct.
            QVERIFY(spool.open(m_folder, QStringLiteral("ended"), &problem));
            QVERIFY(spool.write(mails(QStringLiteral("o%1-").arg(owner), perSpool), &problem));
        }
        // The pipe is a start gate: every child waits in read until the parent closes the write
        // end, and then read returns 0 in all four at once.
        int go[2];
        QCOMPARE(::pipe(go), 0);
        QList<pid_t> takers;
        for (int taker = 0; taker < 4; ++taker) {
            // The child of fork runs only these few calls and leaves by _exit, which runs no
            // static destructors or exit handlers in the copy of the process.
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                ::close(go[1]);
                MailSpool spool;
                QString why;
                // Exit code 2 marks a failed open and 3 a gate that gave a byte or an error, so a
                // failure shows where it came from.
                if (!spool.open(m_folder, QStringLiteral("taker"), &why))
                    ::_exit(2);
                char start;
                if (::read(go[0], &start, 1) != 0)  // all start together when the pipe closes
                    ::_exit(3);
                takeInto(spool);
                ::_exit(0);  // the spool file stays, as at a program's end
            }
            takers << pid;
        }
        ::close(go[0]);
        ::close(go[1]);
        for (pid_t pid : qAsConst(takers)) {
            int status = 0;
            // Every child must end by itself with code 0.
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        QHash<QByteArray, int> seen;
        for (const QString &name : namesIn(m_folder)) {
            if (!name.endsWith(QStringLiteral(".spool")))
                continue;
            QFile file(m_folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QList<SpooledMail> list;
            QVERIFY(MailSpool::decode(file.readAll(), &list, &problem));
            // Every spool file left belongs to a taker; none of the ended programs' files may
            // remain.
            QVERIFY2(name.startsWith(QStringLiteral("taker-")), qPrintable(name));
            for (const QByteArray &id : ids(list))
                ++seen[id];
        }
        // 60 distinct ids, each counted exactly once across all the takers' files: none lost, none
        // taken twice.
        QCOMPARE(seen.size(), ended * perSpool);
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it)
            QVERIFY2(it.value() == 1, it.key().constData());
    }
};

TOLVANE_TEST_MAIN(TestMailSpool)
#include "tst_mailspool.moc"
