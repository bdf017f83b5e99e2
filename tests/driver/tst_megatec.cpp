/*
 * Drives one Megatec driver object at a time with no serial line: select() sends queued commands
 * until the one wanted is the one last sent, recvData() is handed a reply line, and the test then
 * checks the parsed UpsData bytes, the live data map, the alarm list, the stored alarm rows and
 * the mail texts. The fixture owns a clock, `now`, which the alarm list and any clocked driver
 * read, and a mail sink that records each handed text in `mails`. init() puts the clock back to a
 * fixed moment and empties the list, the tables and the self-test folder, so no test sees
 * another's rows. UpsSimulator answers every polling query from its fields, so whole cycles can be
 * run with poll().
 */
#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "common/dataroot.h"
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>

#include <cstring>

namespace {

// Built for both programs, which differ only in what is chosen here: the
// desktop program's pages show the driver's live data map and the alarm list
// with the times of its entries, and its daily log keeps debug lines unless
// told otherwise; the service program has no pages and writes debug lines
// only when asked.
#ifdef TOLVANE_SERVICE
constexpr bool kPages = false;
// Read by debugLines: in the service build only the line logged while the filter rules switch
// debug on is expected, and the stop line is not.
constexpr bool kDebugLines = false;
// In the service build every map is empty, so the comparisons that include liveData still run but
// always agree; checks that need real keys are guarded by kPages.
QVariantMap liveData(const Megatec &) { return {}; }
// An empty list here means the checks on listing times in reportsAfterAReset and reportsAfterATake
// are skipped in the service build.
QVariantList shownAlarms() { return {}; }
#else
// In the desktop build the map and list checks run against the driver's own data.
constexpr bool kPages = true;
constexpr bool kDebugLines = true;
QVariantMap liveData(const Megatec &m) { return m.devData(); }
QVariantList shownAlarms() { return Alarm::instance()->allAlarm(); }
#endif

// An empty alarm list, as at a first start.
void clearAlarms()
{
    // Tests rely on resuming from a record read from no rows to leave the list empty;
    // statusChanges and faultChanges call this after setting the old bits, so the list holds only
    // what `listed` adds.
    Alarm::instance()->resume(AlarmRecord());
}

using Codes = QList<int>;

// Stores rows as the other program would have, a minute apart from `first`.
void storeRows(const QList<int> &codes, const QDateTime &first)
{
    // One prepared statement serves every row: each exec consumes the two positional values bound
    // just before it.
    QSqlQuery insert;
    insert.prepare(QStringLiteral("insert into alarm(dateTime, alarm) values(?, ?)"));
    for (int i = 0; i < codes.size(); ++i) {
        // Rows are spaced 60 s apart, so with `first` at 13:03:07 the codes {a, b} get 13:03:07
        // and 13:04:07; reportsAfterATake rebuilds the expected time of a row from its index in
        // the same way.
        insert.addBindValue(first.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        insert.addBindValue(codes.at(i));
        insert.exec();
    }
}

// One string per self-test log row in insertion order, such as "2023-05-02 14:03:07 5 3" for a
// test started at that time that lasted 5 s and took 3 samples.
QStringList selfTestRows()
{
    QStringList rows;
    // Ordered by id so that the last entry is the test that ended most recently.
    QSqlQuery query(QStringLiteral("select dateTime, duration, count from log_self_test order by id"));
    while (query.next())
        rows << QStringLiteral("%1 %2 %3").arg(query.value(0).toString(), query.value(1).toString(),
                                               query.value(2).toString());
    return rows;
}

// Copies the raw bytes of the driver's UpsData, so two snapshots compare every field at once;
// onlineAndReset expects all zero bytes after a reset.
QByteArray snapshot(Megatec &m)
{
    return QByteArray(reinterpret_cast<const char *>(m.upsData()), sizeof(UpsData));
}

// Takes commands until `cmd` is the one last sent.
void select(Megatec &m, int cmd)
{
    // Sixteen commands is more than two full polling cycles of seven, so any polled command turns
    // up if the driver still asks for it.
    for (int i = 0; i < 16; ++i) {
        // The commands sent on the way are left unanswered, which the driver treats as a missed
        // reply and asks again in a later cycle.
        m.nextCommand();
        if (m.currentCommand() == cmd)
            return;
    }
    // qFatal ends the whole test program rather than failing one test, since every later step
    // would read replies against the wrong command.
    qFatal("command %d never came", cmd);
}

// Returns whether the driver took the line as the reply to `cmd`; false means it was refused and
// nothing it holds was changed.
bool answer(Megatec &m, int cmd, const QByteArray &line)
{
    select(m, cmd);
    return m.recvData(line);
}

// A status line: fixed voltages and frequency, the given load (3 characters),
// battery voltage (4) and status bits (8).
QByteArray q1(const QByteArray &status, const QByteArray &battVol = "2.25", const QByteArray &load = "025")
{
    // With the defaults the line is 47 bytes: '(' and eight space-separated fields of 5, 5, 5, 3,
    // 4, 4, 4 and 8 bytes, then CR. Changing a field's width breaks the length the driver expects
    // unless another field is resized to make up for it, as numberFields does.
    return "(230.1 229.8 230.0 " + load + " 50.0 " + battVol + " 35.0 " + status + "\r";
}

QByteArray a1(int group, const QMap<int, quint16> &words)
{
    // The group is padded to two digits but not cut, so a group above 99 gives a longer line that
    // the driver refuses on length.
    QByteArray line = "#" + QByteArray::number(group).rightJustified(2, '0');
    // Words missing from the map come out as 0000; for example a1(1, {{0, 1}}) begins "#01 0001
    // 0000".
    for (int w = 0; w < Megatec::FaultWordCount; ++w)
        line += ' ' + QByteArray::number(words.value(w), 16).rightJustified(4, '0').toUpper();
    return line + '\r';
}

// Four fields read as rated output 220.0 V, current 10, battery 24.0 V and 50.0 Hz, as
// parsedValues checks.
const QByteArray fLine = "#220.0 010 024.0 50.0\r";
// I: manufacturer (15), model (10), version (10); NQU: serial number (21),
// model (20), manufacturer (10); single separators.
const QByteArray iLine = "#ACME POWER LTD. LINE-1000  FW-01.02.3\r";
// Fields are cut by position, not at spaces: the serial number "SN-0000000000000001 X" holds a
// space, and the model and the manufacturer keep their trailing blanks.
const QByteArray nquLine = "#SN-0000000000000001 X STANDBY 1500 VA DEV  MAKERCORP \r";

// A UPS on the other end of the line: answers each query from its state.
struct UpsSimulator
{
    // Status bits, first character bit 0; "10000000" gives the status byte 0x01 and raises a mains
    // fault.
    QByteArray status = "00000000";
    // BP reply digits; "0800" reads as a capacity of 80.0 (the driver divides by ten, as "#0425"
    // gives 42.5 in powerState).
    QByteArray capacity = "0800";
    // Sent as the two-digit group of the A1 reply, with faultWords as its words.
    int faultGroup = 1;
    QMap<int, quint16> faultWords;

    // Commands are matched with their CR; user commands such as T, Q or C get an empty reply,
    // which poll() takes as no answer.
    QByteArray reply(const QByteArray &command) const
    {
        if (command == "Q1\r")
            return q1(status);
        if (command == "BT\r")
            return "#0100 012.5\r";
        if (command == "BP\r")
            return "#" + capacity + "\r";
        if (command == "A1\r")
            return a1(faultGroup, faultWords);
        if (command == "F\r")
            return fLine;
        if (command == "I\r")
            return iLine;
        if (command == "NQU\r")
            return nquLine;
        return QByteArray();
    }

    // Answers each command at once, so every reply lands while its own command is current; seven
    // calls cover the first full cycle.
    void poll(Megatec &m, int times) const
    {
        for (int i = 0; i < times; ++i) {
            const QByteArray r = reply(m.nextCommand());
            // No reply is handed on for an unknown command, so such a command stays unanswered as
            // on a real line.
            if (!r.isEmpty())
                m.recvData(r);
        }
    }
};

} // namespace

// The member clock starts at 2023-05-02 14:03:07 in init(); the self-test file names and row times
// below are derived from it.
class TestMegatec : public QObject
{
    Q_OBJECT

    QDateTime now;
    // Mail texts in the order the alarm list handed them over; statusChanges expects one text for
    // each stored row.
    QStringList mails;

    // Only the fixture's clock moves; tests move it 11 s before onTimerEvent() so that event
    // entries have expired when the list is read again.
    void advance(int seconds) { now = now.addSecs(seconds); }
    // Without this the driver reads its own clock, and the self-test log times and durations could
    // not be checked.
    void makeClocked(Megatec &m) { m.setClock([this] { return now; }); }
    // For the start 14:03:07 on 2023-05-02 the name is 20230502140307.txt.
    QString selfTestFile(const QDateTime &start) const
    {
        return TestSupport::dataRoot() + "/data/self_test/" + start.toString("yyyyMMddhhmmss") + ".txt";
    }
    // A missing file reads as "<missing>" rather than as empty, so a test expecting an empty file
    // cannot pass on a file that was never written.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // Runs once; the clock and sink set here stay in place for every test, and init() only moves
    // the clock back.
    void initTestCase()
    {
        TestSupport::openDataRoot();
        // The tests write many small rows; they need no durability.
        QSqlQuery(QStringLiteral("pragma synchronous = off"));
        // The lambda reads `now` when called, so advance() moves the alarm list's time as well.
        Alarm::instance()->setClock([this] { return now; });
        // Mails are recorded rather than sent, so counts and texts can be compared at once.
        Alarm::instance()->setMailSink([this](const QString &text) { mails << text; });
    }

    // Runs before each test; the clock is set first so anything cleared or written afterwards uses
    // the fixed start time.
    void init()
    {
        now = QDateTime(QDate(2023, 5, 2), QTime(14, 3, 7));
        clearAlarms();
        TestSupport::clearTables();
        mails.clear();
        // Removing the folder and creating the data folders again leaves an empty self-test
        // folder, so file names from earlier tests cannot collide.
        QDir(TestSupport::dataRoot() + "/data/self_test").removeRecursively();
        TestSupport::createDataFolders();
    }

    // ------------------------------------------------------------ queue

    void queryCycles()
    {
        // A new driver has sent nothing, so its current command is CmdError and a reply has
        // nothing to answer.
        Megatec m;
        QCOMPARE(m.currentCommand(), int(Megatec::CmdError));
        // First cycle order; the ids list must follow it entry by entry.
        const QList<QByteArray> first = {"BT\r", "BP\r", "NQU\r", "F\r", "I\r", "Q1\r", "A1\r"};
        const QList<int> ids = {Megatec::CmdBrenkBT,      Megatec::CmdBrenkBP,     Megatec::CmdBrenkNqu,
                                Megatec::CmdQueryRatingInfo, Megatec::CmdQueryDevInfo, Megatec::CmdQueryBase,
                                Megatec::CmdBrenkA1};
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(m.nextCommand(), first.at(i));
            QCOMPARE(m.currentCommand(), ids.at(i));
        }
        // Unanswered: asked again in the next cycle.
        for (const QByteArray &bytes : first)
            QCOMPARE(m.nextCommand(), bytes);

        QVERIFY(answer(m, Megatec::CmdBrenkNqu, nquLine));
        QVERIFY(answer(m, Megatec::CmdQueryRatingInfo, fLine));
        QVERIFY(answer(m, Megatec::CmdQueryDevInfo, iLine));
        // Q1 and A1 come from the remainder of the cycle in which the three answers were given.
        QCOMPARE(m.nextCommand(), QByteArray("Q1\r"));
        QCOMPARE(m.nextCommand(), QByteArray("A1\r"));
        for (int cycle = 0; cycle < 2; ++cycle)
            for (const char *bytes : {"BT\r", "BP\r", "Q1\r", "A1\r"})
                QCOMPARE(m.nextCommand(), QByteArray(bytes));

        // The reset forgets what is known but keeps the queue.
        m.nextCommand();
        m.reset();
        for (const char *bytes : {"BP\r", "Q1\r", "A1\r", "BT\r", "BP\r", "NQU\r", "F\r", "I\r"})
            QCOMPARE(m.nextCommand(), QByteArray(bytes));
    }

    // Dropping the waiting user commands keeps the place in the polling cycle.
    void dropUserCommands()
    {
        // BT goes out first to show that dropping does not move the polling place.
        Megatec m;
        QCOMPARE(m.nextCommand(), QByteArray("BT\r"));
        m.setSelfTest(Megatec::CmdSC10S, 0);
        m.setShutdown(true, 5);
        m.setBuzzer();
        // Three user commands were queued, so three are dropped; the second call finds none and
        // returns 0.
        QCOMPARE(m.dropUserCommands(), 3);
        QCOMPARE(m.dropUserCommands(), 0);
        // Polling continues from BP as if no user command had been queued.
        for (const char *bytes : {"BP\r", "NQU\r", "F\r", "I\r", "Q1\r", "A1\r", "BT\r"})
            QCOMPARE(m.nextCommand(), QByteArray(bytes));
        // The queue still works after a drop: a new self-test goes out ahead of the polling
        // commands.
        m.setSelfTest(Megatec::CmdSC10S, 0);
        QCOMPARE(m.nextCommand(), QByteArray("T\r"));
    }

    void userCommands_data()
    {
        // Status byte set with updateStatus() before the call, since the shutdown form and the
        // self-test cancel depend on it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        // An empty value means the call must queue nothing, so the next command is the polling BT.
        QTest::addColumn<QByteArray>("bytes"); // empty: nothing queued
        QTest::addColumn<int>("id");

        const int mains = Megatec::StatusMainsFault;
        const int test = Megatec::StatusSelfTest;
        QTest::newRow("beeper") << 0 << "buzzer" << 0 << 0 << QByteArray("Q\r") << int(Megatec::CmdBuzzer);
        // Shutdown with a = 0 cancels, and the row below shows the delay is ignored then, even 99.
        QTest::newRow("cancel shutdown") << 0 << "shutdown" << 0 << 0 << QByteArray("C\r") << 6;
        QTest::newRow("cancel shutdown any time") << mains << "shutdown" << 0 << 99 << QByteArray("C\r") << 6;
        // With b = 0 the shutdown goes out as "S.2"; only a failed mains drops the R9999 restart
        // part.
        QTest::newRow("off now, mains failed") << mains << "shutdown" << 1 << 0 << QByteArray("S.2\r") << 6;
        QTest::newRow("off now, mains ok") << 0 << "shutdown" << 1 << 0 << QByteArray("S.2R9999\r") << 6;
        // A delay of 1 to 10 is sent as two digits, for example 5 gives S05.
        QTest::newRow("off 1, mains ok") << 0 << "shutdown" << 1 << 1 << QByteArray("S01R9999\r") << 6;
        QTest::newRow("off 5, mains failed") << mains << "shutdown" << 1 << 5 << QByteArray("S05\r") << 6;
        QTest::newRow("off 5, mains ok") << 0 << "shutdown" << 1 << 5 << QByteArray("S05R9999\r") << 6;
        QTest::newRow("off 10, mains failed") << mains << "shutdown" << 1 << 10 << QByteArray("S10\r") << 6;
        QTest::newRow("off 10, mains ok") << 0 << "shutdown" << 1 << 10 << QByteArray("S10R9999\r") << 6;
        // 11, -1 and -5 are refused and nothing is queued.
        QTest::newRow("off 11") << mains << "shutdown" << 1 << 11 << QByteArray() << 0;
        QTest::newRow("off -1") << 0 << "shutdown" << 1 << -1 << QByteArray() << 0;
        QTest::newRow("off -5, mains failed") << mains << "shutdown" << 1 << -5 << QByteArray() << 0;
        // Self-test type 2 queues T, type 3 TL, and type 4 takes the minutes in b, 1 to 99, as two
        // digits (5 gives T05).
        QTest::newRow("test 10 s") << 0 << "selftest" << 2 << 0 << QByteArray("T\r") << 2;
        QTest::newRow("test to battery low") << 0 << "selftest" << 3 << 0 << QByteArray("TL\r") << 3;
        QTest::newRow("test 5 min") << 0 << "selftest" << 4 << 5 << QByteArray("T05\r") << 4;
        QTest::newRow("test 1 min") << 0 << "selftest" << 4 << 1 << QByteArray("T01\r") << 4;
        QTest::newRow("test 99 min") << 0 << "selftest" << 4 << 99 << QByteArray("T99\r") << 4;
        // 0 and 100 minutes are refused, as are type 0 and type 5.
        QTest::newRow("test 0 min") << 0 << "selftest" << 4 << 0 << QByteArray() << 0;
        QTest::newRow("test 100 min") << 0 << "selftest" << 4 << 100 << QByteArray() << 0;
        // Cancelling (type 1) queues CT only while the status shows a self-test running; otherwise
        // nothing.
        QTest::newRow("cancel, no test") << 0 << "selftest" << 1 << 0 << QByteArray() << 0;
        QTest::newRow("unknown type") << 0 << "selftest" << 5 << 0 << QByteArray() << 0;
        QTest::newRow("type 0") << 0 << "selftest" << 0 << 0 << QByteArray() << 0;
        QTest::newRow("cancel running test") << test << "selftest" << 1 << 0 << QByteArray("CT\r") << 1;
        // While a test runs, no new test of any type is queued.
        QTest::newRow("10 s while running") << test << "selftest" << 2 << 0 << QByteArray() << 0;
        QTest::newRow("EOD while running") << test << "selftest" << 3 << 0 << QByteArray() << 0;
        QTest::newRow("custom while running") << test << "selftest" << 4 << 5 << QByteArray() << 0;
    }
    // Each row uses a new driver, so the queue holds only what the row's call added.
    void userCommands()
    {
        QFETCH(int, status);
        QFETCH(QString, call);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QByteArray, bytes);
        QFETCH(int, id);

        Megatec m;
        // The status must be set before the call for the call to see it.
        m.updateStatus(quint8(status));
        if (call == "buzzer")
            m.setBuzzer();
        else if (call == "shutdown")
            m.setShutdown(a != 0, b);
        else
            m.setSelfTest(a, b);

        if (bytes.isEmpty()) {
            // Nothing was queued, so the first command sent is the first polling command.
            QCOMPARE(m.nextCommand(), QByteArray("BT\r"));
        } else {
            QCOMPARE(m.nextCommand(), bytes);
            QCOMPARE(m.currentCommand(), id);
            // After the user command, polling starts at BT, the first command of the cycle, not
            // skipping it.
            QCOMPARE(m.nextCommand(), QByteArray("BT\r"));
        }
    }

    // A user command goes out next but leaves the polling place where it was.
    void userCommandsJumpTheQueue()
    {
        Megatec m;
        QCOMPARE(m.nextCommand(), QByteArray("BT\r"));
        QCOMPARE(m.nextCommand(), QByteArray("BP\r"));
        m.setSelfTest(2, 0);
        QCOMPARE(m.nextCommand(), QByteArray("T\r"));
        QCOMPARE(m.currentCommand(), 2);
        // NQU, next in the cycle after BP, is still sent after the self-test.
        QCOMPARE(m.nextCommand(), QByteArray("NQU\r"));

        m.setBuzzer();
        m.setShutdown(false, 0);
        // Both queued commands survive the reset, and the cancel goes out before the beeper
        // command queued ahead of it.
        m.reset(); // the queue outlives a reset
        QCOMPARE(m.nextCommand(), QByteArray("C\r"));
        QCOMPARE(m.nextCommand(), QByteArray("Q\r"));
        // Polling resumes at F because NQU had already been sent before the reset.
        QCOMPARE(m.nextCommand(), QByteArray("F\r"));
    }

    // ------------------------------------------------------------ replies

    void replyForms_data()
    {
        // Each row names the command just sent, a reply line and whether the driver must take it.
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("taken");

        const int Q = Megatec::CmdQueryBase, I = Megatec::CmdQueryDevInfo, F = Megatec::CmdQueryRatingInfo,
                  BT = Megatec::CmdBrenkBT, BP = Megatec::CmdBrenkBP, A1 = Megatec::CmdBrenkA1,
                  NQU = Megatec::CmdBrenkNqu;
        // One A1 line with word 0 = 1 in group 1, used as the base for the malformed A1 rows.
        const QByteArray a1Line = a1(1, {{0, 1}});
        QTest::newRow("Q1") << Q << q1("00001001") << true;
        QTest::newRow("Q1 first byte") << Q << "#" + q1("00001001").mid(1) << false;
        // The one-byte changes keep every separator but alter the length; the field-count rows
        // keep the length but move a separator, so both checks must hold.
        QTest::newRow("Q1 one short") << Q << QByteArray("(230.1 229.8 230.0 025 50.0 2.25 35. 00001001\r") << false;
        QTest::newRow("Q1 one long") << Q << QByteArray("(230.1 229.8 230.0 025 50.0 2.25 35.00 00001001\r") << false;
        QTest::newRow("Q1 9 fields") << Q << QByteArray("(230.1 229.8  230.0 025 50.0 2.25 35. 00001001\r") << false;
        QTest::newRow("Q1 7 fields") << Q << QByteArray("(230.1 229.8 230.0 025 50.0 2.25035.0 00001001\r") << false;
        // A well-formed Q1 line is refused when BP is the command it would answer.
        QTest::newRow("Q1 to another command") << BP << q1("00001001") << false;
        QTest::newRow("I #") << I << iLine << true;
        QTest::newRow("I !") << I << "!" + iLine.mid(1) << true;
        QTest::newRow("I first byte") << I << "(" + iLine.mid(1) << false;
        QTest::newRow("I one short") << I << iLine.mid(1) << false;
        QTest::newRow("I one long") << I << "#" + iLine << false;
        QTest::newRow("F") << F << fLine << true;
        QTest::newRow("F first byte !") << F << "!" + fLine.mid(1) << false;
        QTest::newRow("F one short") << F << QByteArray("#220.0 010 024.0 50.\r") << false;
        QTest::newRow("F one long") << F << QByteArray("#220.0 010 024.0 50.00\r") << false;
        QTest::newRow("F 3 fields") << F << QByteArray("#220.0 010 024.0050.0\r") << false;
        QTest::newRow("BT") << BT << QByteArray("#0120 012.5\r") << true;
        QTest::newRow("BT first byte") << BT << QByteArray("(0120 012.5\r") << false;
        QTest::newRow("BT one short") << BT << QByteArray("#120 012.5\r") << false;
        QTest::newRow("BT one long") << BT << QByteArray("#00120 012.5\r") << false;
        QTest::newRow("BT 1 field") << BT << QByteArray("#0120012.50\r") << false;
        QTest::newRow("BT 3 fields") << BT << QByteArray("#0120 12 .5\r") << false;
        QTest::newRow("BP") << BP << QByteArray("#1000\r") << true;
        QTest::newRow("BP first byte") << BP << QByteArray("(1000\r") << false;
        QTest::newRow("BP one short") << BP << QByteArray("#100\r") << false;
        QTest::newRow("BP one long") << BP << QByteArray("#01000\r") << false;
        QTest::newRow("A1") << A1 << a1Line << true;
        QTest::newRow("A1 first byte") << A1 << "(" + a1Line.mid(1) << false;
        QTest::newRow("A1 one short") << A1 << "#" + a1Line.mid(2) << false;
        QTest::newRow("A1 one long") << A1 << "#0" + a1Line.mid(1) << false;
        QTest::newRow("A1 13 fields") << A1 << "#010" + a1Line.mid(4) << false;
        // A NUL is a byte like any other: the length counts it, and what
        // follows it is part of the line.
        QTest::newRow("Q1 NUL behind the status bits")
            << Q << QByteArray("(1 2 3 4 5 6 7 00000001X\0", 25) + QByteArray(21, 'Z') + "\r" << false;
        // The NUL sits inside the first BT field; the length stays right, so the line is taken
        // with that field unreadable.
        QTest::newRow("BT NUL in field 1") << BT << QByteArray("#0042\0 00.5\r", 12) << true;
        // One byte short: refused on length, whatever the NUL's place.
        QTest::newRow("BT one short, NUL in field 2") << BT << QByteArray("#0042 0\0.5\r", 11) << false;
        QTest::newRow("NQU") << NQU << nquLine << true;
        QTest::newRow("NQU first byte") << NQU << "!" + nquLine.mid(1) << false;
        QTest::newRow("NQU one short") << NQU << nquLine.mid(1) << false;
        QTest::newRow("NQU one long") << NQU << "#" + nquLine << false;
    }
    // Each row starts from a new driver with `cmd` just sent.
    void replyForms()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, line);
        QFETCH(bool, taken);

        Megatec m;
        select(m, cmd);
        // Taken before the reply, to prove a refused line leaves every field untouched.
        const QByteArray before = snapshot(m);
        QSignalSpy data(&m, &Megatec::dataChanged);
        QCOMPARE(m.recvData(line), taken);
        if (!taken) {
            QCOMPARE(snapshot(m), before);
            QCOMPARE(data.count(), 0);
            QVERIFY(!m.isOnline());
            QVERIFY(Alarm::instance()->alarmCodes().isEmpty());
        } else {
            // Only a Q1 reply emits dataChanged, once; the other forms are taken without it.
            QCOMPARE(data.count(), cmd == Megatec::CmdQueryBase ? 1 : 0);
        }
    }

    // A NUL inside a field makes it a field that does not convert, exactly
    // as a letter in its place: a number field reads as 0 and the line is
    // taken, a status field is garbled and the line refused. One row for the
    // first and the last byte of each field of each form that has fields.
    void nulInAField_data()
    {
        // Rows come in pairs per field: the field's first and last byte is replaced by NUL in one
        // parse and by a letter in another.
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("taken");

        // Fault group 1, in each word the first bit that raises an alarm.
        QMap<int, quint16> alarmBits;
        // For each word of group 1 the lowest bit with alarm text is set, so an A1 field read as 0
        // instead clears an alarm and the two parses would differ visibly from the intact line.
        for (int w = 0; w < Megatec::FaultWordCount; ++w) {
            for (int b = 0; b < 16 && !alarmBits.contains(w); ++b) {
                // The code is group << 16 plus the bit number counted across words: word 2, bit 3
                // is 0x10000 | 35.
                if (!Alarm::instance()->alarmText(1 << 16 | (w * 16 + b)).isEmpty())
                    alarmBits.insert(w, quint16(1u << b));
            }
        }
        const struct {
            const char *name;
            int cmd;
            QByteArray line;
        } forms[] = {
            {"Q1", Megatec::CmdQueryBase, q1("00001001")},
            {"F", Megatec::CmdQueryRatingInfo, fLine},
            {"BT", Megatec::CmdBrenkBT, "#0120 012.5\r"},
            {"BP", Megatec::CmdBrenkBP, "#1000\r"},
            {"A1", Megatec::CmdBrenkA1, a1(1, alarmBits)},
        };
        // Walks each line from byte 1, past the first byte; a space or CR ends a field, which runs
        // from `start` to the byte before it.
        for (const auto &form : forms) {
            int field = 1;
            int start = 1;
            for (int i = 1; i < form.line.size(); ++i) {
                if (form.line.at(i) != ' ' && form.line.at(i) != '\r')
                    continue;
                // Field 8 of a Q1 reply is the status bits: a bad byte there refuses the line,
                // while anywhere else the line is still taken.
                const bool status = form.cmd == Megatec::CmdQueryBase && field == 8;
                for (const int at : {start, i - 1}) {
                    QTest::addRow("%s field %d, byte %d", form.name, field, at)
                        << form.cmd << form.line << at << !status;
                    // A one-byte field would give the same byte twice, so its second row is
                    // skipped to keep row names unique.
                    if (start == i - 1)
                        break;
                }
                ++field;
                start = i + 1;
            }
        }
        // BP's one field, byte by byte.
        QTest::newRow("BP field 1, byte 2") << int(Megatec::CmdBrenkBP) << QByteArray("#1000\r") << 2 << true;
        QTest::newRow("BP field 1, byte 3") << int(Megatec::CmdBrenkBP) << QByteArray("#1000\r") << 3 << true;
    }
    void nulInAField()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, line);
        QFETCH(int, at);
        QFETCH(bool, taken);

        // What a line leaves behind: the values, the alarm list, the map.
        const auto parse = [cmd](const QByteArray &bytes, const QString &warning) {
            clearAlarms();
            Megatec m;
            if (!warning.isEmpty())
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
            const bool result = answer(m, cmd, bytes);
            QVariantList alarms;
            for (const int code : Alarm::instance()->alarmCodes())
                alarms << code;
            // Everything the line can leave behind, so one QCOMPARE checks that a NUL and a letter
            // have exactly the same effect.
            return QVariantList{result, snapshot(m), alarms, liveData(m), m.isOnline()};
        };
        QByteArray withNul = line;
        withNul[at] = '\0';
        QByteArray withLetter = line;
        withLetter[at] = 'x';
        // The warning for the NUL line must print the NUL as %00, which the pattern requires.
        const QVariantList nul = parse(withNul, taken ? QString() : QStringLiteral("garbled status field rejected: .*%00"));
        const QVariantList letter = parse(withLetter, taken ? QString() : QStringLiteral("garbled status"));
        QCOMPARE(nul.first().toBool(), taken);
        QCOMPARE(nul, letter);
        // The field read as 0, the others as they stand.
        if (taken)
            QVERIFY(nul != parse(line, QString()));
    }

    void repliesToOtherCommandsAreNotTaken()
    {
        // With nothing sent, even a well-formed BP reply has no command to answer.
        Megatec m;
        QVERIFY(!m.recvData(QByteArray("#1000\r"))); // nothing sent yet
        // An empty chunk completes nothing and is refused.
        QVERIFY(!m.recvData(QByteArray()));
        m.setSelfTest(2, 0);
        // T takes no reply, so a status line arriving after it is refused.
        QCOMPARE(m.nextCommand(), QByteArray("T\r"));
        QVERIFY(!m.recvData(q1("00000000")));
        m.setBuzzer();
        m.nextCommand();
        QVERIFY(!m.recvData(q1("00000000")));
        m.setShutdown(false, 0);
        m.nextCommand();
        QVERIFY(!m.recvData(QByteArray("#1000\r")));
        // None of the refused lines brought the driver online.
        QVERIFY(!m.isOnline());
    }

    void parsedValues()
    {
        Megatec m;
        // Status "00001001" reads as 0x90: the first character is bit 0, so characters 4 and 7 set
        // bits 0x10 and 0x80.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00001001")));
        UpsData *u = m.upsData();
        QCOMPARE(u->inputVol, 230.1f);
        QCOMPARE(u->inputFaultVol, 229.8f);
        QCOMPARE(u->outputVol, 230.0f);
        // "025" reads as the integer 25.
        QCOMPARE(u->load, quint16(25));
        QCOMPARE(u->inputFreq, 50.0f);
        QCOMPARE(u->battVol, 2.25f);
        QCOMPARE(u->temperature, 35.0f);
        QCOMPARE(u->status, quint8(0x90));

        QVERIFY(answer(m, Megatec::CmdQueryRatingInfo, fLine));
        QCOMPARE(u->ratingOutputVol, 220.0f);
        QCOMPARE(u->ratingCurrent, quint16(10));
        QCOMPARE(u->ratingBattVol, 24.0f);
        QCOMPARE(u->ratingFreq, 50.0f);

        QVERIFY(answer(m, Megatec::CmdBrenkBT, "#0120 012.5\r"));
        QCOMPARE(u->battRemainTime, quint16(120));
        QCOMPARE(u->btSecondValue, 12.5f);

        // The identity: an I reply first, then NQU replaces the manufacturer
        // and the model as a whole (identityOnceBothAreKnown).
        QVERIFY(answer(m, Megatec::CmdQueryDevInfo, iLine));
        QCOMPARE(QByteArray(u->compName), QByteArray("ACME POWER LTD."));
        QCOMPARE(QByteArray(u->model), QByteArray("LINE-1000 "));
        QCOMPARE(QByteArray(u->version), QByteArray("FW-01.02.3"));
        if (kPages)
            QCOMPARE(liveData(m).value("compName").toString(), QStringLiteral("ACME POWER LTD."));
        QVERIFY(answer(m, Megatec::CmdBrenkNqu, nquLine));
        QCOMPARE(QByteArray(u->sn), QByteArray("SN-0000000000000001 X"));
        QCOMPARE(QByteArray(u->model), QByteArray("STANDBY 1500 VA DEV "));
        QCOMPARE(QByteArray(u->compName), QByteArray("MAKERCORP "));

        // NQU first: the I reply that follows in the same cycle sets only
        // the version.
        Megatec n;
        // A second driver, for the reverse order within one cycle.
        QVERIFY(answer(n, Megatec::CmdBrenkNqu, nquLine));
        QVERIFY(answer(n, Megatec::CmdQueryDevInfo, "!OTHER MAKER CO. OTHERMODEL FW-09.09.9\r"));
        u = n.upsData();
        QCOMPARE(QByteArray(u->compName), QByteArray("MAKERCORP "));
        QCOMPARE(QByteArray(u->model), QByteArray("STANDBY 1500 VA DEV "));
        QCOMPARE(QByteArray(u->version), QByteArray("FW-09.09.9"));
        if (kPages) {
            QCOMPARE(liveData(n).value("sn").toString(), QStringLiteral("SN-0000000000000001 X"));
            QCOMPARE(liveData(n).value("compName").toString(), QStringLiteral("MAKERCORP "));
            QCOMPARE(liveData(n).value("UPSModel").toString(), QStringLiteral("STANDBY 1500 VA DEV "));
            QCOMPARE(liveData(n).value("version").toString(), QStringLiteral("FW-09.09.9"));
        }
    }

    // Fields that do not convert read as 0; the line is still taken.
    void numberFields_data()
    {
        // Each row replaces the input voltage field and the load field of a Q1 reply.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("load");
        QTest::addColumn<float>("inputVol");
        QTest::addColumn<int>("loadValue");
        QTest::newRow("plain") << QByteArray("230.1") << QByteArray("025") << 230.1f << 25;
        // nan, inf, -inf and 1e99 do not convert to a usable float and read as 0, while 1e3
        // converts to 1000.
        QTest::newRow("nan") << QByteArray("nan") << QByteArray("025") << 0.0f << 25;
        QTest::newRow("inf") << QByteArray("inf") << QByteArray("025") << 0.0f << 25;
        QTest::newRow("-inf") << QByteArray("-inf") << QByteArray("025") << 0.0f << 25;
        QTest::newRow("1e99") << QByteArray("1e99") << QByteArray("025") << 0.0f << 25;
        QTest::newRow("1e3") << QByteArray("1e3") << QByteArray("025") << 1000.0f << 25;
        // A field that is not all digits, such as "0x1" or "25%", reads as 0, as does a negative
        // load.
        QTest::newRow("letters") << QByteArray("abcde") << QByteArray("0x1") << 0.0f << 0;
        QTest::newRow("trailing letter") << QByteArray("230.V") << QByteArray("25%") << 0.0f << 0;
        QTest::newRow("negative load") << QByteArray("230.1") << QByteArray("-01") << 230.1f << 0;
    }
    void numberFields()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, load);
        QFETCH(float, inputVol);
        QFETCH(int, loadValue);
        // The temperature field takes up the length the input field leaves.
        QByteArray temperature = "35.0";
        // Counts the bytes of every other field and separator (36) to find how wide the
        // temperature must be for a 47-byte line: a 5-byte input leaves 4 ("35.0"), a 3-byte "nan"
        // leaves 6, so the temperature is padded to "0035.0".
        const int rest = 45 - (input.size() + 1 + 5 + 1 + 5 + 1 + 3 + 1 + 4 + 1 + 4 + 1 + 1 + 8);
        while (temperature.size() < rest)
            temperature.prepend('0');
        const QByteArray line = "(" + input + " 229.8 230.0 " + load + " 50.0 2.25 " + temperature + " 00000000\r";
        // Guards the padding: if the sum above went wrong, the line would be refused for its
        // length instead of testing the field.
        QCOMPARE(line.size(), 47);

        Megatec m;
        QVERIFY(answer(m, Megatec::CmdQueryBase, line));
        QCOMPARE(m.upsData()->inputVol, inputVol);
        QCOMPARE(int(m.upsData()->load), loadValue);
        // The padded temperature and the battery voltage still read normally, so only the changed
        // fields differ.
        QCOMPARE(m.upsData()->temperature, 35.0f);
        QCOMPARE(m.upsData()->battVol, 2.25f);
    }

    // A garbled status field is no status: the reply is refused and a listed
    // mains fault stays.
    void garbledStatusChangesNothing_data()
    {
        // Any status character other than 0 or 1 makes the field garbled.
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("letter") << QByteArray("0000100a");
        QTest::newRow("digit 2") << QByteArray("00000002");
        QTest::newRow("sign") << QByteArray("+0000000");
        QTest::newRow("all letters") << QByteArray("xxxxxxxx");
        QTest::newRow("dot") << QByteArray("0000000.");
    }
    void garbledStatusChangesNothing()
    {
        QFETCH(QByteArray, status);
        Megatec m;
        // A mains fault is listed first, with voltage and load different from the garbled line's,
        // so a partly applied parse would show.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("10000000", "2.10", "040")));
        QCOMPARE(Alarm::instance()->alarmCodes(), Codes{Alarm::MainsFault});
        const QByteArray before = snapshot(m);
        const QVariantMap map = liveData(m);
        // The stored rows too must stay as they are; no clearing row may be written.
        const QList<int> rows = TestSupport::alarmRows();
        QSignalSpy data(&m, &Megatec::dataChanged);
        // A new Q1 must be sent; the first reply already answered the previous one.
        select(m, Megatec::CmdQueryBase);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("garbled status"));
        QVERIFY(!m.recvData(q1(status, "2.00", "000")));
        QCOMPARE(snapshot(m), before);
        QCOMPARE(liveData(m), map);
        QCOMPARE(data.count(), 0);
        QCOMPARE(Alarm::instance()->alarmCodes(), Codes{Alarm::MainsFault});
        QCOMPARE(TestSupport::alarmRows(), rows);
    }

    void chunks()
    {
        Megatec m;
        select(m, Megatec::CmdQueryBase);
        const QByteArray line = q1("00000000");
        // Partial chunks are held and report false; only the chunk that brings the CR completes
        // the line and returns true.
        QVERIFY(!m.recvData(line.left(10)));
        QVERIFY(!m.recvData(line.mid(10, 20)));
        QVERIFY(m.recvData(line.mid(30)));
        QVERIFY(m.isOnline());

        // Two replies in one chunk: the first counts, the second is dropped,
        // as is any other line before the next command: the command has its
        // reply.
        select(m, Megatec::CmdBrenkBP);
        // The first complete reply counts: 50.0 from "#0500"; the second line in the chunk is
        // dropped.
        QVERIFY(m.recvData("#0500\r#1000\r"));
        QCOMPARE(m.upsData()->battCapacity, 50.0f);
        // Even a complete reply is refused until another command is sent.
        QVERIFY(!m.recvData("#0700\r"));
        QCOMPARE(m.upsData()->battCapacity, 50.0f);
    }

    // Each line is judged alone: a refused line (a late reply to the command
    // before, noise) leaves nothing that the reply after it is read with,
    // whether both come in one read or in two.
    void aRefusedLineSpoilsNothing_data()
    {
        // Each row splits the incoming bytes across recvData calls, with what each call must
        // return.
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QList<bool>>("taken");
        const QByteArray lateBt = "#0100 012.5\r";
        // In one chunk the late BT line is refused inside the call, and the BP reply after it is
        // still taken, so the call returns true.
        QTest::newRow("one read") << QByteArrayList{lateBt + "#0750\r"} << QList<bool>{true};
        QTest::newRow("two reads") << QByteArrayList{lateBt, "#0750\r"} << QList<bool>{false, true};
        // The BP reply held after the refused line is completed by the next read.
        QTest::newRow("split across reads") << QByteArrayList{lateBt + "#07", "50\r"} << QList<bool>{false, true};
        // A bare CR ends an empty line, refused like noise.
        QTest::newRow("noise first") << QByteArrayList{"x\r", "\r", "#0750\r"} << QList<bool>{false, false, true};
    }
    void aRefusedLineSpoilsNothing()
    {
        QFETCH(QByteArrayList, reads);
        QFETCH(QList<bool>, taken);
        Megatec m;
        select(m, Megatec::CmdBrenkBP);
        for (int i = 0; i < reads.size(); ++i)
            QCOMPARE(m.recvData(reads.at(i)), taken.at(i));
        // "#0750" gives 75.0, whichever way the bytes were split.
        QCOMPARE(m.upsData()->battCapacity, 75.0f);
    }

    // The line opened anew (another program had it): what was held from
    // before is no reply, and nothing is one until a command asks.
    void aLineOpenedWaitsForItsFirstCommand()
    {
        // The partial "#05" is held in the driver's buffer before the line is opened anew.
        Megatec m;
        select(m, Megatec::CmdBrenkBP);
        QVERIFY(!m.recvData("#05"));
        // Drops the held bytes and the current command, so nothing can complete a reply until a
        // command is sent.
        m.lineOpened();
        // Would complete "#0500" if the held bytes had been kept.
        QVERIFY(!m.recvData("00\r"));
        // A whole line is refused too: no command has been sent since the line was opened.
        QVERIFY(!m.recvData("#0500\r"));
        QCOMPARE(m.upsData()->battCapacity, 0.0f);
        // The first command after the open makes replies count again.
        select(m, Megatec::CmdBrenkBT);
        QVERIFY(m.recvData("#0042 012.5\r"));
        QCOMPARE(m.upsData()->battRemainTime, quint16(42));
    }

    void overflow_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("later");
        // 129 bytes with no CR discard the line; the next chunk starts clean, so "#1000" is taken.
        QTest::newRow("129 bytes") << QByteArray(129, 'x') << QByteArray("#1000\r");
        // The '#' is the 129th byte, so "#0500" in the same chunk is discarded with it; the later
        // 100.0 shows it never counted.
        QTest::newRow("128 bytes then a reply") << QByteArray(128, 'x') + "#0500\r" << QByteArray("#1000\r");
        // Held bytes count too: 100 + 28 make 128, the first '#' of the next chunk is the 129th,
        // and the rest of that chunk, "#1000", goes with it.
        QTest::newRow("in pieces") << QByteArray(100, 'x') << QByteArray(28, 'x') + "##1000\r";
    }
    void overflow()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, later);
        Megatec m;
        select(m, Megatec::CmdBrenkBP);
        QVERIFY(!m.recvData(first));
        // Only the last row's later chunk is longer than a plain reply; it must be refused before
        // a fresh "#1000" is taken.
        if (later.size() > 6) {
            // The 129th byte of the line discards it and the rest of its chunk.
            QVERIFY(!m.recvData(later));
            later = "#1000\r";
        }
        QVERIFY(m.recvData(later));
        QCOMPARE(m.upsData()->battCapacity, 100.0f);
    }

    void longestLineIsDispatched()
    {
        Megatec m;
        select(m, Megatec::CmdBrenkBP);
        // 128 bytes with the CR last is still a line: it is read and refused for its form, so the
        // buffer is cleared.
        QVERIFY(!m.recvData(QByteArray(127, 'x') + '\r')); // 128 bytes: wrong form
        // Taken at once, which shows the 128-byte line did not leave anything behind.
        QVERIFY(m.recvData("#1000\r"));                    // a line of its own
    }

    // ------------------------------------------------------------ status and faults

    void statusChanges_data()
    {
        // Status byte set before the list is rebuilt; its bits are what the change is compared
        // with.
        QTest::addColumn<int>("oldStatus");
        // The list is rebuilt from this, so the row controls what is listed before the change
        // whatever oldStatus would have raised.
        QTest::addColumn<Codes>("listed");    // listed as alarms before the change
        QTest::addColumn<int>("newStatus");
        QTest::addColumn<Codes>("after");     // the list right after the change
        QTest::addColumn<Codes>("stored");    // rows the change added
        QTest::addColumn<Codes>("remaining"); // the list once events expired

        using A = Alarm;
        // 0x81 sets bits 0 and 7: mains fault and beeper on are listed and stored; after expiry
        // only MainsFault stays, the beeper entry being an event.
        QTest::newRow("mains fails, beeper on") << 0x00 << Codes{A::MainsNormal, A::BuzzerOff} << 0x81
                                                << Codes{A::MainsFault, A::BuzzerOn}
                                                << Codes{A::MainsFault, A::BuzzerOn} << Codes{A::MainsFault};
        // The same byte changes nothing: no row is stored and the listed entry stays.
        QTest::newRow("same byte again") << 0x81 << Codes{A::MainsNormal} << 0x81 << Codes{A::MainsNormal} << Codes{}
                                         << Codes{A::MainsNormal};
        QTest::newRow("mains returns") << 0x01 << Codes{A::MainsFault} << 0x00 << Codes{A::MainsNormal}
                                       << Codes{A::MainsNormal} << Codes{};
        QTest::newRow("battery low") << 0x00 << Codes{A::BattVolNormal} << 0x02 << Codes{A::BattVolLow}
                                     << Codes{A::BattVolLow} << Codes{A::BattVolLow};
        QTest::newRow("battery normal") << 0x02 << Codes{A::BattVolLow} << 0x00 << Codes{A::BattVolNormal}
                                        << Codes{A::BattVolNormal} << Codes{};
        QTest::newRow("bypass on-line") << 0x00 << Codes{A::RecSupply} << 0x04 << Codes{A::BypassSupply}
                                        << Codes{A::BypassSupply} << Codes{};
        QTest::newRow("bypass ends") << 0x04 << Codes{A::BypassSupply} << 0x00 << Codes{A::RecSupply}
                                     << Codes{A::RecSupply} << Codes{};
        // Bit 0x04 with the type bit 0x10 set reads as boost or buck, not bypass.
        QTest::newRow("boost standby") << 0x10 << Codes{A::BoostOrBuckReturn} << 0x14 << Codes{A::BoostOrBuck}
                                       << Codes{A::BoostOrBuck} << Codes{};
        QTest::newRow("boost ends") << 0x14 << Codes{A::BoostOrBuck} << 0x10 << Codes{A::BoostOrBuckReturn}
                                    << Codes{A::BoostOrBuckReturn} << Codes{};
        // The type bit changing alone raises nothing.
        QTest::newRow("type bit alone") << 0x04 << Codes{A::BypassSupply} << 0x14 << Codes{A::BypassSupply}
                                        << Codes{} << Codes{A::BypassSupply};
        QTest::newRow("bypass and type together") << 0x00 << Codes{A::BoostOrBuckReturn} << 0x14
                                                  << Codes{A::BoostOrBuck} << Codes{A::BoostOrBuck} << Codes{};
        QTest::newRow("UPS fails") << 0x00 << Codes{A::UPSNormal} << 0x08 << Codes{A::UPSFault}
                                   << Codes{A::UPSFault} << Codes{A::UPSFault};
        QTest::newRow("UPS normal") << 0x08 << Codes{A::UPSFault} << 0x00 << Codes{A::UPSNormal}
                                    << Codes{A::UPSNormal} << Codes{};
        QTest::newRow("self-test") << 0x00 << Codes{A::SelfTestFinished} << 0x20 << Codes{A::SelfTest}
                                   << Codes{A::SelfTest} << Codes{};
        QTest::newRow("self-test ends") << 0x20 << Codes{A::SelfTest} << 0x00 << Codes{A::SelfTestFinished}
                                        << Codes{A::SelfTestFinished} << Codes{};
        QTest::newRow("power off") << 0x00 << Codes{A::NotInPowerOff} << 0x40 << Codes{A::InPowerOff}
                                   << Codes{A::InPowerOff} << Codes{};
        QTest::newRow("power off ends") << 0x40 << Codes{A::InPowerOff} << 0x00 << Codes{A::NotInPowerOff}
                                        << Codes{A::NotInPowerOff} << Codes{};
        QTest::newRow("beeper off") << 0x80 << Codes{A::BuzzerOn} << 0x00 << Codes{A::BuzzerOff}
                                    << Codes{A::BuzzerOff} << Codes{};
        const Codes allSet{A::MainsFault, A::BattVolLow, A::BoostOrBuck, A::UPSFault, A::SelfTest, A::InPowerOff,
                           A::BuzzerOn};
        // 0xFF from 0x00 raises all seven; only mains fault, low battery and UPS fault outlast the
        // expiry.
        QTest::newRow("every bit") << 0x00
                                   << Codes{A::MainsNormal, A::BattVolNormal, A::BoostOrBuckReturn, A::UPSNormal,
                                            A::SelfTestFinished, A::NotInPowerOff, A::BuzzerOff}
                                   << 0xFF << allSet << allSet << Codes{A::MainsFault, A::BattVolLow, A::UPSFault};
        // Clearing every bit gives all seven return entries, with RecSupply as the one for the
        // bypass bit.
        const Codes allClear{A::MainsNormal,      A::BattVolNormal, A::RecSupply, A::UPSNormal,
                             A::SelfTestFinished, A::NotInPowerOff, A::BuzzerOff};
        // The bypass bit is read with the new type bit: a boost listed while
        // the UPS was standby is not the bypass that ends here.
        QTest::newRow("every bit clears") << 0xFF << allSet << 0x00 << (Codes{A::BoostOrBuck} + allClear) << allClear
                                          << Codes{A::BoostOrBuck};
    }
    // The change under test is the second updateStatus(); everything before it only sets the state
    // compared with.
    void statusChanges()
    {
        QFETCH(int, oldStatus);
        QFETCH(Codes, listed);
        QFETCH(int, newStatus);
        QFETCH(Codes, after);
        QFETCH(Codes, stored);
        QFETCH(Codes, remaining);

        Alarm *alarm = Alarm::instance();
        Megatec m;
        makeClocked(m);
        // Sets the old byte first, so the change compares with it.
        m.updateStatus(quint8(oldStatus));
        clearAlarms();
        for (int code : listed)
            alarm->addAlarm(code);
        // Rows and mails from the old byte are cleared, so only the change's own are counted.
        TestSupport::clearTables();
        mails.clear();

        m.updateStatus(quint8(newStatus));
        // The new byte is kept as given, whatever entries it produced.
        QCOMPARE(m.upsData()->status, quint8(newStatus));
        QCOMPARE(alarm->alarmCodes(), after);
        QCOMPARE(TestSupport::alarmRows(), stored);
        // Each stored row is handed to the mail sink once.
        QCOMPARE(mails.size(), stored.size());
        advance(11);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), remaining);
    }

    void powerState_data()
    {
        // One character per bit, as in a Q1 reply.
        QTest::addColumn<QByteArray>("bits"); // the reply's status field, bit 0 first
        QTest::addColumn<bool>("mainsFailed");
        QTest::addColumn<bool>("battLow");
        QTest::addColumn<bool>("outputSwitchingOff");
        QTest::newRow("all clear") << QByteArray("00000000") << false << false << false;
        QTest::newRow("mains failed") << QByteArray("10000000") << true << false << false;
        QTest::newRow("battery low with it") << QByteArray("11000000") << true << true << false;
        // Bit 6 reads as the output switching off.
        QTest::newRow("output switching off") << QByteArray("00000010") << false << false << true;
        // Bits 2 to 5 and 7 set none of the three flags.
        QTest::newRow("the other bits") << QByteArray("00111101") << false << false << false;
    }

    // The power state comes from the reply that raises the alarms, and a lost
    // link keeps the bits last read but reads offline, without a capacity.
    void powerState()
    {
        QFETCH(QByteArray, bits);
        QFETCH(bool, mainsFailed);
        QFETCH(bool, battLow);
        QFETCH(bool, outputSwitchingOff);
        Megatec m;
        QVERIFY(!m.powerState().online);
        // 425 reads as a capacity of 42.5, which the state carries as known.
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#0425\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1(bits)));

        PowerState state = m.powerState();
        QVERIFY(state.online);
        QCOMPARE(state.mainsFailed, mainsFailed);
        QCOMPARE(state.battLow, battLow);
        QCOMPARE(state.outputSwitchingOff, outputSwitchingOff);
        QCOMPARE(state.battCapacity, 42.5f);
        QVERIFY(state.capacityKnown);
        QCOMPARE(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault), mainsFailed);
        QCOMPARE(Alarm::instance()->alarmCodes().contains(Alarm::BattVolLow), battLow);

        // The lost link keeps the last status bits but reads offline and drops the capacity.
        m.reset();
        state = m.powerState();
        QVERIFY(!state.online);
        QCOMPARE(state.mainsFailed, mainsFailed);
        QCOMPARE(state.battCapacity, 0.0f);
        QVERIFY(!state.capacityKnown);
    }

    // After a reset the capacity is unknown until the UPS gives it again: a
    // capacity reply that came before the reset does not stand for the first
    // status after it, and an estimate that needs the ratings waits for them.
    void capacityAfterAReset_data()
    {
        // bits: the status field; ratedAfter: whether an F reply is answered again after the
        // reset.
        QTest::addColumn<QByteArray>("bits");
        QTest::addColumn<bool>("ratedAfter");
        QTest::addColumn<float>("capacity");
        QTest::addColumn<bool>("known");
        // An on-line UPS (type bit clear) is estimated from the status reply alone: 97.2 for 2.25.
        QTest::newRow("on-line UPS: estimated") << QByteArray("00000000") << false << 97.2f << true;
        // A standby UPS without ratings reports 100 but marks it unknown.
        QTest::newRow("standby UPS, no ratings yet") << QByteArray("00001000") << false << 100.0f << false;
        QTest::newRow("standby UPS, rated again") << QByteArray("00001000") << true << 6.9f << true;
    }
    void capacityAfterAReset()
    {
        QFETCH(QByteArray, bits);
        QFETCH(bool, ratedAfter);
        QFETCH(float, capacity);
        QFETCH(bool, known);
        Megatec m;
        // Ratings, status and capacity are all known before the reset.
        QVERIFY(answer(m, Megatec::CmdQueryRatingInfo, fLine));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1(bits)));
        // Capacity given by the UPS, which must not outlast the reset.
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#1000\r")); // the link is reset before the next status
        m.reset();
        if (ratedAfter)
            QVERIFY(answer(m, Megatec::CmdQueryRatingInfo, fLine));
        // Standby rows send 20.5 and on-line rows 2.25, in the same ranges that batteryEstimate
        // uses for each type.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1(bits, bits.at(4) == '1' ? "20.5" : "2.25")));
        const PowerState state = m.powerState();
        QVERIFY(state.online);
        // Compared to 0.05, since the estimate is a float computed from the voltage.
        QVERIFY2(qAbs(state.battCapacity - capacity) < 0.05f, qPrintable(QString::number(state.battCapacity)));
        QCOMPARE(state.capacityKnown, known);
    }

    // The identity strings of the USB adapter replace the whole field, cut to
    // what it holds: nothing of a longer text read before stays behind.
    void identityStrings()
    {
        // NQU fills a longer model first, so a leftover tail would show.
        Megatec m;
        QVERIFY(answer(m, Megatec::CmdBrenkNqu, nquLine));
        m.takeIdentity(Megatec::IdentityModel, "LINE-10");
        // 40 bytes are cut to the field's size minus one, leaving room for the terminating NUL the
        // QByteArray reads up to.
        m.takeIdentity(Megatec::IdentitySerialNumber, QByteArray(40, 'S'));
        QCOMPARE(QByteArray(m.upsData()->model), QByteArray("LINE-10"));
        QCOMPARE(QByteArray(m.upsData()->sn), QByteArray(int(sizeof(UpsData::sn)) - 1, 'S'));
        if (kPages) {
            QCOMPARE(liveData(m).value("UPSModel").toString(), QStringLiteral("LINE-10"));
            // A model set this way leaves the manufacturer from NQU as it was.
            QCOMPARE(liveData(m).value("compName").toString(), QStringLiteral("MAKERCORP "));
        }
    }

    void faultChanges_data()
    {
        // -1 means no fault bitmap was read before, so the new one is compared with nothing.
        QTest::addColumn<int>("oldGroup"); // -1: no bitmap before
        QTest::addColumn<QByteArray>("oldWords");
        QTest::addColumn<Codes>("listed");
        QTest::addColumn<int>("newGroup");
        QTest::addColumn<QByteArray>("newWords"); // "word=hex,..."
        QTest::addColumn<Codes>("after");
        QTest::addColumn<Codes>("stored");
        QTest::addColumn<Codes>("remaining");

        // Codes are group << 16 plus the bit number across words; a cleared bit gives its return
        // code, the same plus 500.
        const int g1 = 0x10000, g2 = 0x20000;
        // Raising bit 0 replaces the listed return entry g1 + 500 with g1.
        QTest::newRow("group 1 bit 0 set") << -1 << QByteArray() << Codes{g1 + 500} << 1 << QByteArray("0=0001")
                                           << Codes{g1} << Codes{g1} << Codes{g1};
        QTest::newRow("group 1 bit 0 clears") << 1 << QByteArray("0=0001") << Codes{g1} << 1 << QByteArray()
                                              << Codes{g1 + 500} << Codes{g1 + 500} << Codes{};
        QTest::newRow("same bitmap") << 1 << QByteArray("0=0001") << Codes{g1} << 1 << QByteArray("0=0001")
                                     << Codes{g1} << Codes{} << Codes{g1};
        // Only new bits are raised: 0=0003 adds bit 1 (bit 0 was set before), 8=0004 is bit 8 × 16
        // + 2 = 130 and 12=0004 is 194.
        QTest::newRow("several words") << 1 << QByteArray("0=0001") << Codes{}
                                       << 1 << QByteArray("0=0003,8=0004,12=0004")
                                       << Codes{g1 + 1, g1 + 130, g1 + 194} << Codes{g1 + 1, g1 + 130, g1 + 194}
                                       << Codes{g1 + 1, g1 + 130, g1 + 194};
        // Bits with no alarm text raise nothing and store nothing.
        QTest::newRow("bits without text") << -1 << QByteArray() << Codes{} << 1 << QByteArray("0=0040,12=8000")
                                           << Codes{} << Codes{} << Codes{};
        // A new group's set bits are raised (7=0100 is bit 120), and the old group's bit is
        // neither cleared nor stored again.
        QTest::newRow("group change") << 1 << QByteArray("0=0001") << Codes{g1} << 2 << QByteArray("0=0001,7=0100")
                                      << Codes{g1, g2, g2 + 120} << Codes{g2, g2 + 120} << Codes{g1, g2, g2 + 120};
        QTest::newRow("group change, same words") << 1 << QByteArray("0=0001") << Codes{g1} << 2
                                                  << QByteArray("0=0001") << Codes{g1, g2} << Codes{g2}
                                                  << Codes{g1, g2};
        // Only the low 8 bits of the group count: 0x101 reads as group 1, so its all-zero words
        // clear bit 0.
        QTest::newRow("group low 8 bits") << 1 << QByteArray("0=0001") << Codes{g1} << 0x101 << QByteArray()
                                          << Codes{g1 + 500} << Codes{g1 + 500} << Codes{};
        // Group 0 bits map to status alarm codes; these two words give MainsFault alone.
        QTest::newRow("group 0 reads as status codes") << -1 << QByteArray() << Codes{} << 0
                                                       << QByteArray("0=0004,1=0040")
                                                       << Codes{Alarm::MainsFault} << Codes{Alarm::MainsFault}
                                                       << Codes{Alarm::MainsFault};
        // Clearing a group 0 bit removes the listed entry without a return entry or row.
        QTest::newRow("group 0 clears silently") << 0 << QByteArray("0=0004") << Codes{Alarm::MainsFault} << 0
                                                 << QByteArray() << Codes{} << Codes{} << Codes{};
    }
    void faultChanges()
    {
        QFETCH(int, oldGroup);
        QFETCH(QByteArray, oldWords);
        QFETCH(Codes, listed);
        QFETCH(int, newGroup);
        QFETCH(QByteArray, newWords);
        QFETCH(Codes, after);
        QFETCH(Codes, stored);
        QFETCH(Codes, remaining);

        // Turns "word=hex,..." into a full word array, zeros elsewhere; an empty string gives one
        // empty entry, which is skipped.
        const auto words = [](const QByteArray &list) {
            QVector<quint16> w(Megatec::FaultWordCount, 0);
            for (const QByteArray &entry : list.split(',')) {
                if (entry.isEmpty())
                    continue;
                const QList<QByteArray> kv = entry.split('=');
                // A word index at or above FaultWordCount would write past the vector; the rows
                // use 0 to 12.
                w[kv.at(0).toInt()] = quint16(kv.at(1).toUInt(nullptr, 16));
            }
            return w;
        };

        Alarm *alarm = Alarm::instance();
        Megatec m;
        // The old bitmap is what the new one is compared with.
        if (oldGroup >= 0)
            m.updateFaultBits(oldGroup, words(oldWords).constData());
        clearAlarms();
        for (int code : listed)
            alarm->addAlarm(code);
        TestSupport::clearTables();

        // Passes a pointer to FaultWordCount words; the temporary lives until the call returns.
        m.updateFaultBits(newGroup, words(newWords).constData());
        QCOMPARE(alarm->alarmCodes(), after);
        QCOMPARE(TestSupport::alarmRows(), stored);
        advance(11);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), remaining);
    }

    void faultReplyReachesTheList()
    {
        Megatec m;
        // Word 0 bit 15 and word 7 bit 8 (7 × 16 + 8 = 120) in group 2; mails come in code order.
        QVERIFY(answer(m, Megatec::CmdBrenkA1, a1(2, {{7, 0x0100}, {0, 0x8000}})));
        QCOMPARE(Alarm::instance()->alarmCodes(), (Codes{0x20000 + 15, 0x20000 + 120}));
        QCOMPARE(mails, (QStringList{"Rectifier fault", "Need to check battery"}));
        // A word that does not convert reads as 0.
        QVERIFY(answer(m, Megatec::CmdBrenkA1, a1(2, {{0, 0x8000}, {7, 0x01A0}}).replace("01A0", "01G0")));
        QCOMPARE(Alarm::instance()->alarmCodes(), (Codes{0x20000 + 15, 0x20000 + 620}));
    }

    void batteryEstimate_data()
    {
        // rated: whether an F reply is given first; typeBit: the status bit that marks a standby
        // UPS.
        QTest::addColumn<bool>("rated");
        QTest::addColumn<QByteArray>("typeBit");
        QTest::addColumn<QByteArray>("battVol");
        QTest::addColumn<float>("capacity");
        QTest::addColumn<int>("minutes");
        // In every row the minutes are 1.2 times the capacity rounded down, for example 55.5 gives
        // 66.
        QTest::newRow("standby half") << true << QByteArray("1") << QByteArray("23.6") << 50.0f << 60;
        QTest::newRow("standby empty") << true << QByteArray("1") << QByteArray("19.0") << 0.0f << 0;
        QTest::newRow("standby full") << true << QByteArray("1") << QByteArray("28.0") << 100.0f << 120;
        // 20.0 V and below read as empty on a rated standby UPS.
        QTest::newRow("standby at empty mark") << true << QByteArray("1") << QByteArray("20.0") << 0.0f << 0;
        QTest::newRow("on-line 2.0") << true << QByteArray("0") << QByteArray("2.00") << 55.5f << 66;
        QTest::newRow("on-line 2.3") << true << QByteArray("0") << QByteArray("2.30") << 100.0f << 120;
        QTest::newRow("on-line 1.6") << true << QByteArray("0") << QByteArray("1.60") << 0.0f << 0;
        // An on-line UPS gives the same estimate with or without ratings.
        QTest::newRow("on-line unrated") << false << QByteArray("0") << QByteArray("2.00") << 55.5f << 66;
        // Without ratings a standby UPS reads as full for any voltage above 0, and as empty for 0
        // or a voltage that does not convert.
        QTest::newRow("standby unrated, charged") << false << QByteArray("1") << QByteArray("12.0") << 100.0f << 120;
        QTest::newRow("standby unrated, none") << false << QByteArray("1") << QByteArray("0.00") << 0.0f << 0;
        QTest::newRow("standby unrated, unreadable") << false << QByteArray("1") << QByteArray("nan.") << 0.0f << 0;
    }
    void batteryEstimate()
    {
        QFETCH(bool, rated);
        QFETCH(QByteArray, typeBit);
        QFETCH(QByteArray, battVol);
        QFETCH(float, capacity);
        QFETCH(int, minutes);
        Megatec m;
        if (rated)
            QVERIFY(answer(m, Megatec::CmdQueryRatingInfo, fLine));
        // Status with only the type bit as chosen: "00001000" for standby.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("0000" + typeBit + "000", battVol)));
        QVERIFY2(qAbs(m.upsData()->battCapacity - capacity) < 0.05f,
                 qPrintable(QString::number(m.upsData()->battCapacity)));
        QCOMPARE(int(m.upsData()->battRemainTime), minutes);
        if (kPages) {
            // The map carries the same capacity and minutes as the data.
            QCOMPARE(liveData(m).value("battCapacity").toFloat(), m.upsData()->battCapacity);
            QCOMPARE(liveData(m).value("battRemainTime").toInt(), minutes);
        }
    }

    void batteryRepliesOverrideTheEstimate()
    {
        Megatec m;
        // BP and BT replies give capacity 100 and 45 minutes, which the next status keeps instead
        // of estimating.
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#1000\r"));
        QVERIFY(answer(m, Megatec::CmdBrenkBT, "#0045 000.0\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000", "2.00")));
        QCOMPARE(m.upsData()->battCapacity, 100.0f);
        QCOMPARE(int(m.upsData()->battRemainTime), 45);
        // Only BT is answered this time, and the next status gives the estimate for 2.00, 55.5 and
        // 66, not 45 minutes.
        QVERIFY(answer(m, Megatec::CmdBrenkBT, "#0045 000.0\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000", "2.00")));
        QVERIFY(qAbs(m.upsData()->battCapacity - 55.5f) < 0.05f);
        QCOMPARE(int(m.upsData()->battRemainTime), 66);
    }

    // ------------------------------------------------------------ on-line state and reset

    void onlineAndReset()
    {
        // Records signals in order, so their sequence is checked, not just their count.
        Megatec m;
        QStringList signals_;
        connect(&m, &Megatec::onlineChanged, this, [&](bool on) { signals_ << (on ? "online" : "offline"); });
        connect(&m, &Megatec::dataChanged, this, [&] { signals_ << "data"; });

        // A reset while never online emits nothing.
        m.reset();
        QVERIFY(signals_.isEmpty());
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#0500\r"));
        QVERIFY(answer(m, Megatec::CmdQueryDevInfo, iLine));
        QVERIFY(signals_.isEmpty());
        QVERIFY(!m.isOnline());
        // The first Q1 reply brings it online, and onlineChanged comes before dataChanged.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000")));
        QCOMPARE(signals_, (QStringList{"online", "data"}));
        if (kPages)
            QCOMPARE(liveData(m).value("devOnline"), QVariant(true));
        // Later status replies emit dataChanged only.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000")));
        QCOMPARE(signals_, (QStringList{"online", "data", "data"}));

        signals_.clear();
        // Going offline emits offline, then data for the cleared values.
        m.reset();
        QCOMPARE(signals_, (QStringList{"offline", "data"}));
        QVERIFY(!m.isOnline());
        QCOMPARE(snapshot(m), QByteArray(sizeof(UpsData), '\0'));
        if (kPages) {
            QCOMPARE(liveData(m).value("devOnline"), QVariant(false));
            QCOMPARE(liveData(m).value("compName").toString(), QString());
        }

        signals_.clear();
        // setOnline emits only on a change, so the second call adds nothing.
        m.setOnline(true);
        m.setOnline(true);
        QCOMPARE(signals_, QStringList{"online"});
        if (kPages)
            QCOMPARE(liveData(m).value("devOnline"), QVariant(true));
        m.setOnline(false);
        QCOMPARE(signals_, (QStringList{"online", "offline"}));
    }

    // A reset (the link is lost) takes the UPS's codes off the list without
    // rows or mails. The first reports after it are compared with what was
    // read before it, not with zero: a condition that held all along is
    // listed again as it was, without a row or a mail; one that ended while
    // the link was down ends as usual; a new one is raised as usual.
    void reportsAfterAReset_data()
    {
        // How many resets are made in a row; two must act like one.
        QTest::addColumn<int>("resets");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("word0");
        // Codes listed after CommLost, in order.
        QTest::addColumn<Codes>("listed"); // after CommLost
        QTest::addColumn<Codes>("stored");

        const int g1 = 0x10000, g2 = 0x20000;
        using A = Alarm;
        // Starting state: status 10000001 lists MainsFault and BuzzerOn, and group 1 word 0 = 1
        // lists g1. Unchanged reports relist MainsFault and g1 without rows, and the beeper entry
        // is not listed again.
        QTest::newRow("nothing changed") << 1 << QByteArray("10000001") << 1 << 0x0001
                                         << Codes{A::MainsFault, g1} << Codes{};
        QTest::newRow("nothing changed, two resets") << 2 << QByteArray("10000001") << 1 << 0x0001
                                                     << Codes{A::MainsFault, g1} << Codes{};
        // Conditions that ended while the link was down end as usual, with rows for MainsNormal
        // and g1 + 500.
        QTest::newRow("mains and fault ended") << 1 << QByteArray("00000001") << 1 << 0x0000
                                               << Codes{A::MainsNormal, g1 + 500} << Codes{A::MainsNormal, g1 + 500};
        QTest::newRow("battery low too") << 1 << QByteArray("11000001") << 1 << 0x0003
                                         << Codes{A::MainsFault, A::BattVolLow, g1, g1 + 1}
                                         << Codes{A::BattVolLow, g1 + 1};
        QTest::newRow("beeper off") << 1 << QByteArray("10000000") << 1 << 0x0001
                                    << Codes{A::MainsFault, A::BuzzerOff, g1} << Codes{A::BuzzerOff};
        // A report of another group raises its bit and stores it, and g1 is not relisted.
        QTest::newRow("other fault group") << 1 << QByteArray("10000001") << 2 << 0x0001
                                           << Codes{A::MainsFault, g2} << Codes{g2};
    }
    void reportsAfterAReset()
    {
        QFETCH(int, resets);
        QFETCH(QByteArray, status);
        QFETCH(int, group);
        QFETCH(int, word0);
        QFETCH(Codes, listed);
        QFETCH(Codes, stored);

        Alarm *alarm = Alarm::instance();
        Megatec m;
        makeClocked(m);
        // The reports the reset-time reports are compared with.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("10000001")));
        QVERIFY(answer(m, Megatec::CmdBrenkA1, a1(1, {{0, 1}})));
        // Added by the test; the driver's reset must leave this code listed.
        alarm->addAlarm(Alarm::CommLost);
        QCOMPARE(alarm->alarmCodes(), (Codes{Alarm::MainsFault, Alarm::BuzzerOn, 0x10000, Alarm::CommLost}));
        // Listing times before the reset, so a relisted entry's time can be checked against its
        // first.
        const QVariantList timesBefore = shownAlarms();
        const QList<int> rows = TestSupport::alarmRows();
        const int mailsBefore = mails.size();

        // A minute passes, so a relisted entry's time would differ if it took the current clock.
        advance(60);
        for (int i = 0; i < resets; ++i)
            m.reset();
        QCOMPARE(alarm->alarmCodes(), Codes{Alarm::CommLost});
        QCOMPARE(TestSupport::alarmRows(), rows);

        QVERIFY(answer(m, Megatec::CmdQueryBase, q1(status)));
        QVERIFY(answer(m, Megatec::CmdBrenkA1, a1(group, {{0, quint16(word0)}})));
        QCOMPARE(alarm->alarmCodes(), Codes{Alarm::CommLost} + listed);
        QCOMPARE(TestSupport::alarmRows(), rows + stored);
        QCOMPARE(mails.size(), mailsBefore + stored.size());
        // A condition listed again keeps the time it was first listed at.
        if (kPages && listed.contains(Alarm::MainsFault))
            QCOMPARE(shownAlarms().at(1).toMap().value("time"), timesBefore.at(0).toMap().value("time"));
    }

    // The program takes the link from the other one: the list and the status
    // the first reports are compared with come from the stored rows. What is
    // still there is listed again without a row or a mail, at the time it was
    // first stored; what ended and was stored is not stored again; what
    // changed since is stored as usual.
    void reportsAfterATake_data()
    {
        // Rows stored before the take, a minute apart from an hour before `now`.
        QTest::addColumn<Codes>("rows");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("word0");
        QTest::addColumn<Codes>("listed");
        QTest::addColumn<Codes>("stored");

        const int g1 = 0x10000;
        using A = Alarm;
        // With no rows every condition is new: listed, stored and mailed.
        QTest::newRow("first start") << Codes{} << QByteArray("10000001") << 0x0001
                                     << Codes{A::MainsFault, A::BuzzerOn, g1} << Codes{A::MainsFault, A::BuzzerOn, g1};
        // Conditions still there are relisted without rows; the beeper entry is not relisted.
        QTest::newRow("nothing changed") << Codes{A::CommNormal, A::MainsFault, A::BuzzerOn, g1}
                                         << QByteArray("10000001") << 0x0001 << Codes{A::MainsFault, g1} << Codes{};
        // A duplicate stored row still gives one listed entry and no row.
        QTest::newRow("stored twice by an older version") << Codes{A::MainsFault, A::MainsFault}
                                                          << QByteArray("10000000") << 0 << Codes{A::MainsFault}
                                                          << Codes{};
        // Ends already stored by the other program are not stored again, and nothing is listed.
        QTest::newRow("ended and stored by the other program")
            << Codes{A::MainsFault, A::BuzzerOn, g1, A::MainsNormal, A::BuzzerOff, g1 + 500}
            << QByteArray("00000000") << 0 << Codes{} << Codes{};
        QTest::newRow("ended while no one held the link")
            << Codes{A::MainsFault, A::BuzzerOn, g1} << QByteArray("00000000") << 0
            << Codes{A::MainsNormal, A::BuzzerOff, g1 + 500} << Codes{A::MainsNormal, A::BuzzerOff, g1 + 500};
        QTest::newRow("raised since") << Codes{A::MainsFault} << QByteArray("11000000") << 0x0002
                                      << Codes{A::MainsFault, A::BattVolLow, g1 + 1} << Codes{A::BattVolLow, g1 + 1};
        // A BoostOrBuck row with a standby UPS whose bypass bit is clear ends without a return
        // row.
        QTest::newRow("boost on a standby UPS") << Codes{A::BoostOrBuck} << QByteArray("00101000") << 0 << Codes{}
                                                << Codes{};
        QTest::newRow("failed again after a return") << Codes{A::MainsFault, A::MainsNormal, A::MainsFault}
                                                     << QByteArray("10000000") << 0 << Codes{A::MainsFault}
                                                     << Codes{};
    }
    void reportsAfterATake()
    {
        QFETCH(Codes, rows);
        QFETCH(QByteArray, status);
        QFETCH(int, word0);
        QFETCH(Codes, listed);
        QFETCH(Codes, stored);

        const QDateTime first = now.addSecs(-3600);
        storeRows(rows, first);
        // Both the alarm list and the driver resume from the same record, so their view of the
        // past agrees.
        const AlarmRecord record = AlarmRecord::read();
        Alarm *alarm = Alarm::instance();
        alarm->resume(record);
        Megatec m;
        makeClocked(m);
        m.resume(record);

        QVERIFY(answer(m, Megatec::CmdQueryBase, q1(status)));
        QVERIFY(answer(m, Megatec::CmdBrenkA1, a1(1, {{0, quint16(word0)}})));
        QCOMPARE(alarm->alarmCodes(), listed);
        QCOMPARE(TestSupport::alarmRows(), rows + stored);
        QCOMPARE(mails.size(), stored.size());
        // A condition that lasted keeps the time it was first stored at since
        // it last ended.
        if (kPages && rows.contains(Alarm::MainsFault) && listed.value(0) == Alarm::MainsFault) {
            // The time shown is that of the first MainsFault after the last MainsNormal: for rows
            // {fault, normal, fault} the index is 2, so 2 minutes after `first`; with no
            // MainsNormal it is the first fault's.
            const int raised = rows.indexOf(Alarm::MainsFault, rows.lastIndexOf(Alarm::MainsNormal) + 1);
            QCOMPARE(shownAlarms().at(0).toMap().value("time").toString(),
                     first.addSecs(60 * raised).toString("yyyy-MM-dd hh:mm:ss"));
        }
    }

    // ------------------------------------------------------------ live data map

    // The identity shown once both identity replies are known is the same
    // whichever came first: at the first connect (NQU, then I, in the order
    // of the queries) and after every lost link, also when the UPS came back
    // between the two queries and answered I first. The serial number shows.
    void identityOnceBothAreKnown_data()
    {
        QTest::addColumn<bool>("iFirst");
        QTest::addColumn<int>("resets");
        QTest::newRow("first connect, I first") << true << 0;
        QTest::newRow("lost link, NQU first") << false << 1;
        QTest::newRow("lost link, I first") << true << 1;
        QTest::newRow("two lost links, I first") << true << 2;
    }
    void identityOnceBothAreKnown()
    {
        QFETCH(bool, iFirst);
        QFETCH(int, resets);
        const char *const keys[] = {"compName", "UPSModel", "version", "sn"};
        // Reads the four identity fields up to their terminating NUL.
        const auto identity = [](Megatec &m) {
            const UpsData *u = m.upsData();
            return QByteArrayList{QByteArray(u->compName), QByteArray(u->model), QByteArray(u->version),
                                  QByteArray(u->sn)};
        };
        const QByteArrayList expected{"MAKERCORP ", "STANDBY 1500 VA DEV ", "FW-01.02.3", "SN-0000000000000001 X"};

        Megatec m;
        for (int i = 0; i < resets; ++i) {
            // Two cycles of seven answers fill the identity before each reset.
            UpsSimulator().poll(m, 14);
            QCOMPARE(identity(m), expected);
            m.reset();
            // A reset empties all four fields.
            QCOMPARE(identity(m), (QByteArrayList{"", "", "", ""}));
        }
        // The query left unanswered is asked again in the next cycle.
        const int order[] = {Megatec::CmdBrenkNqu, Megatec::CmdQueryDevInfo};
        for (int i = 0; i < 2; ++i) {
            const int cmd = order[iFirst ? 1 - i : i];
            QVERIFY(answer(m, cmd, cmd == Megatec::CmdBrenkNqu ? nquLine : iLine));
        }
        if (kPages) {
            for (int i = 0; i < 4; ++i)
                QCOMPARE(liveData(m).value(keys[i]).toString(), QString::fromLatin1(expected.at(i)));
        }
        QCOMPARE(identity(m), expected);
        // Neither is asked again.
        for (int i = 0; i < 14; ++i) {
            const QByteArray command = m.nextCommand();
            QVERIFY2(command != "NQU\r" && command != "I\r", command.constData());
        }
    }

    void freshMap()
    {
        // The service build has no map to check.
        if (!kPages)
            QSKIP("no live data map in this program");
        Megatec m;
        const QVariantMap map = liveData(m);
        // 26 keys in a fresh map; devOnline is added only once the driver has been online.
        QCOMPARE(map.size(), 26);
        QVERIFY(!map.contains("devOnline"));
        for (const char *key : {"inputVol", "outputVol", "load", "inputFreq", "battVol", "battCapacity",
                                "battRemainTime", "temperature", "mainsFault", "battLowVol", "bypassStart",
                                "UPSFault", "workState", "selfTest", "powerOff", "buzzer", "ratingOutputVol",
                                "ratingFreq", "ratingBattVol", "ratingCurrent"})
            QCOMPARE(map.value(key).toDouble(), 0.0);
        for (const char *key : {"compName", "UPSModel", "version", "sn"})
            QCOMPARE(map.value(key), QVariant(QString()));
        // Each voltage history starts with one 0.
        QCOMPARE(map.value("inputVolList").toList(), QVariantList{0.0f});
        QCOMPARE(map.value("outputVolList").toList(), QVariantList{0.0f});
    }

    void mapFollowsReplies()
    {
        if (!kPages)
            QSKIP("no live data map in this program");
        Megatec m;
        QVERIFY(answer(m, Megatec::CmdQueryRatingInfo, fLine));
        // Status "10100101" sets bits 0, 2, 5 and 7, the 1s in `expected` below.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("10100101", "2.25", "099")));
        const QVariantMap map = liveData(m);
        // 27 keys: devOnline has been added by the first status.
        QCOMPARE(map.size(), 27);
        QCOMPARE(map.value("inputVol"), QVariant(230.1f));
        QCOMPARE(map.value("outputVol"), QVariant(230.0f));
        QCOMPARE(map.value("load"), QVariant(99));
        QCOMPARE(map.value("inputFreq"), QVariant(50.0f));
        QCOMPARE(map.value("temperature"), QVariant(35.0f));
        QCOMPARE(map.value("ratingOutputVol"), QVariant(220.0f));
        QCOMPARE(map.value("ratingCurrent"), QVariant(10));
        QCOMPARE(map.value("ratingBattVol"), QVariant(24.0f));
        QCOMPARE(map.value("ratingFreq"), QVariant(50.0f));
        const char *const bits[] = {"mainsFault", "battLowVol", "bypassStart", "UPSFault",
                                    "workState",  "selfTest",   "powerOff",    "buzzer"};
        const int expected[] = {1, 0, 1, 0, 0, 1, 0, 1};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(map.value(bits[i]), QVariant(expected[i]));
        // The status reply appends its voltages after the initial 0.
        QCOMPARE(map.value("inputVolList").toList(), (QVariantList{0.0f, 230.1f}));
        QCOMPARE(map.value("outputVolList").toList(), (QVariantList{0.0f, 230.0f}));
    }

    void voltageHistoriesHoldSixty()
    {
        if (!kPages)
            QSKIP("no live data map in this program");
        Megatec m;
        // Sixty updates after the initial 0 make 61 entries; the oldest is dropped, so the list
        // runs from 2 to 61.
        for (int i = 2; i <= 61; ++i) {
            m.upsData()->inputVol = float(i);
            m.upsData()->outputVol = float(1000 + i);
            m.updateData();
        }
        // The constructor's reset made refresh 1.
        const QVariantList input = liveData(m).value("inputVolList").toList();
        const QVariantList output = liveData(m).value("outputVolList").toList();
        QCOMPARE(input.size(), 60);
        QCOMPARE(output.size(), 60);
        QCOMPARE(input.first().toFloat(), 2.0f);
        QCOMPARE(input.last().toFloat(), 61.0f);
        QCOMPARE(output.first().toFloat(), 1002.0f);
    }

    // ------------------------------------------------------------ self-test log

    void selfTestLog()
    {
        Megatec m;
        makeClocked(m);
        // The log is named after the time the test bit was first seen.
        const QDateTime start = now;
        // Capacity 100 for the samples of the test.
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#1000\r"));
        // Status bit 5 set: the test starts, and the first sample is elapsed 0, load 35, capacity
        // 100.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "035")));
        // A second reply in the same second adds no sample; load 40 never appears in the file.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "040"))); // same second
        advance(1);
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#1000\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "035")));
        advance(2);
        // 995 reads as 99.5, written in the sample as 99.
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#0995\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "036")));
        // No row until the test ends.
        QVERIFY(selfTestRows().isEmpty());
        advance(2);
        // The bit clears at 5 s: the ending reply adds no sample, and the row records 5 s and 3
        // samples.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000", "2.25", "036")));

        QCOMPARE(selfTestFile(start), TestSupport::dataRoot() + "/data/self_test/20230502140307.txt");
        QCOMPARE(readAll(selfTestFile(start)), QByteArray("0,35,100\n1,35,100\n3,36,99\n"));
        QCOMPARE(selfTestRows(), QStringList{"2023-05-02 14:03:07 5 3"});

        // A second test: its own file, elapsed from 0 again.
        advance(10);
        // 14:03:07 plus 1, 2, 2 and 10 s is 14:03:22, the time of the second row.
        const QDateTime second = now;
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "010")));
        advance(1);
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000", "2.25", "010")));
        // No BP after the first test, so the sample carries 97, which matches the on-line estimate
        // of 97.2 for 2.25.
        QCOMPARE(readAll(selfTestFile(second)), QByteArray("0,10,97\n"));
        QCOMPARE(selfTestRows().size(), 2);
        QCOMPARE(selfTestRows().last(), QStringLiteral("2023-05-02 14:03:22 1 1"));
    }

    void selfTestLogReplacesAFileOfTheSameName()
    {
        Megatec m;
        makeClocked(m);
        // A file already at the new log's name, longer than anything the log writes.
        QFile old(selfTestFile(now));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a much longer earlier content\n");
        old.close();
        const QDateTime start = now;
        // Test starts and ends in one second with no data update, so there is no sample.
        m.updateStatus(Megatec::StatusSelfTest);
        m.updateStatus(0);
        // The old content is replaced, not overwritten in place, so nothing of it remains.
        QCOMPARE(readAll(selfTestFile(start)), QByteArray());
        QCOMPARE(selfTestRows(), QStringList{"2023-05-02 14:03:07 0 0"});
    }

    // A link lost during a test ends the log with what the test showed.
    void resetEndsARunningLog()
    {
        Megatec m;
        makeClocked(m);
        const QDateTime start = now;
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#0800\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "020")));
        // The reset comes 2 s into the test and writes the sample taken so far.
        advance(2);
        m.reset();
        QCOMPARE(readAll(selfTestFile(start)), QByteArray("0,20,80\n"));
        // Duration 2 s, 1 sample.
        QCOMPARE(selfTestRows(), QStringList{"2023-05-02 14:03:07 2 1"});
        advance(1);
        // The log is closed, so a second reset adds no row.
        m.reset();
        QCOMPARE(selfTestRows().size(), 1);
    }

    void missingFolderKeepsTheSamples()
    {
        Megatec m;
        makeClocked(m);
        const QDateTime start = now;
        const QString folder = TestSupport::dataRoot() + "/data/self_test";
        // The folder is gone, so writing the log will fail.
        QVERIFY(QDir(folder).removeRecursively());

        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#0800\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "020")));
        advance(1);
        QVERIFY(answer(m, Megatec::CmdBrenkBP, "#0790\r"));
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000100", "2.25", "021")));
        advance(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the self-test log"));
        // The test ends at 2 s; writing fails with a warning, and the samples are kept in memory.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000", "2.25", "022")));
        QVERIFY(selfTestRows().isEmpty());
        advance(1);
        // The test is over, so load 23 is not sampled.
        QVERIFY(answer(m, Megatec::CmdQueryBase, q1("00000000", "2.25", "023"))); // not sampled

        QVERIFY(QDir().mkpath(folder));
        advance(1);
        // With the folder back, the reset writes the held log.
        m.reset();
        QCOMPARE(readAll(selfTestFile(start)), QByteArray("0,20,80\n1,21,79\n"));
        // The duration runs to the reset that wrote it, 4 s, not to the reply that ended the test
        // at 2 s.
        QCOMPARE(selfTestRows(), QStringList{"2023-05-02 14:03:07 4 2"});
    }

    void nextTestDiscardsAnUnwrittenLog()
    {
        Megatec m;
        makeClocked(m);
        const QDateTime first = now;
        const QString folder = TestSupport::dataRoot() + "/data/self_test";
        // The first log will fail to write.
        QVERIFY(QDir(folder).removeRecursively());
        m.updateStatus(Megatec::StatusSelfTest);
        // One sample for the first test, then it ends without a file.
        m.updateData();
        advance(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the self-test log"));
        m.updateStatus(0);
        QVERIFY(QDir().mkpath(folder));

        advance(5);
        const QDateTime second = now;
        // Set directly, so the second log's sample shows load 7 and capacity 0.
        m.upsData()->load = 7;
        m.updateStatus(Megatec::StatusSelfTest);
        m.updateData();
        advance(1);
        m.updateStatus(0);
        // The unwritten first log was discarded when the second test started, not written with it.
        QVERIFY(!QFile::exists(selfTestFile(first)));
        QCOMPARE(readAll(selfTestFile(second)), QByteArray("0,7,0\n"));
        QCOMPARE(selfTestRows().size(), 1);
    }

    // The driver's debug lines (here those of the self-test log) are written
    // when the logging rules ask for them, and otherwise as the program
    // writes them by default.
    void debugLines()
    {
        Megatec m;
        makeClocked(m);
        // Captures the messages logged while it exists.
        MessageCatcher log;
        // Debug lines are switched on only around the start of the test.
        QLoggingCategory::setFilterRules(QStringLiteral("Megatec.debug=true"));
        m.updateStatus(Megatec::StatusSelfTest);
        // With the rules cleared, whether the stop line appears depends on the build's default.
        QLoggingCategory::setFilterRules(QString());
        advance(1);
        m.updateStatus(0);
        const QStringList expected = kDebugLines ? QStringList{"start self-test log", "stop self-test log"}
                                                 : QStringList{"start self-test log"};
        QCOMPARE(log.texts().filter("self-test log"), expected);
    }

    // ------------------------------------------------------------ a UPS on the line

    void simulatedUpsDrivesTheAlarms()
    {
        Alarm *alarm = Alarm::instance();
        Megatec m;
        makeClocked(m);
        UpsSimulator ups;
        // Counts onlineChanged across the whole run, to show the link never dropped.
        QSignalSpy online(&m, &Megatec::onlineChanged);

        // One full cycle of seven answered commands: online once, identity known, and an all-clear
        // status raises nothing.
        ups.poll(m, 7);
        QCOMPARE(online.count(), 1);
        if (kPages)
            QCOMPARE(liveData(m).value("UPSModel").toString(), QStringLiteral("STANDBY 1500 VA DEV "));
        QVERIFY(alarm->alarmCodes().isEmpty());
        QVERIFY(TestSupport::alarmRows().isEmpty());

        // Mains failure: listed, stored and mailed once.
        ups.status = "10000000";
        // Eight polls reach the Q1 of the next cycle with the failed mains.
        ups.poll(m, 8);
        QCOMPARE(alarm->alarmCodes(), Codes{Alarm::MainsFault});
        QCOMPARE(TestSupport::alarmRows(), Codes{Alarm::MainsFault});
        QCOMPARE(mails, QStringList{"Input voltage fault"});
        if (kPages)
            QCOMPARE(liveData(m).value("mainsFault"), QVariant(1));

        // A garbled status changes nothing.
        ups.status = "1000000?";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("garbled status"));
        ups.poll(m, 4);
        // The status byte stays 0x01 from the last good reply.
        QCOMPARE(m.upsData()->status, quint8(0x01));
        QCOMPARE(alarm->alarmCodes(), Codes{Alarm::MainsFault});
        QCOMPARE(TestSupport::alarmRows(), Codes{Alarm::MainsFault});

        // A fault, then everything returns.
        ups.status = "10000000";
        // Word 0 bit 2 raises 0x10002 and mails its text.
        ups.faultWords = {{0, 0x0004}};
        ups.poll(m, 4);
        QCOMPARE(alarm->alarmCodes(), (Codes{Alarm::MainsFault, 0x10002}));
        QCOMPARE(mails.last(), QStringLiteral("Input voltage low"));
        ups.status = "00000000";
        ups.faultWords.clear();
        ups.poll(m, 4);
        // The returns are listed and stored: MainsNormal and 0x10000 + 502, bit 2 plus 500.
        QCOMPARE(alarm->alarmCodes(), (Codes{Alarm::MainsNormal, 0x10000 + 502}));
        QCOMPARE(TestSupport::alarmRows(), (Codes{Alarm::MainsFault, 0x10002, Alarm::MainsNormal, 0x10000 + 502}));
        // Four mails, one per stored row, in order.
        QCOMPARE(mails, (QStringList{"Input voltage fault", "Input voltage low", "Input voltage returns to normal",
                                     "Returned from: Input voltage low"}));
        advance(11);
        alarm->onTimerEvent();
        // After 11 s every entry of this run has expired.
        QVERIFY(alarm->alarmCodes().isEmpty());
        QCOMPARE(online.count(), 1);
    }
};

TOLVANE_TEST_MAIN(TestMegatec)
#include "tst_megatec.moc"
