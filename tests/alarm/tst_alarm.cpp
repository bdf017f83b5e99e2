#include "alarm/alarm.h"
#include "alarm/alarmrecord.h"
#include "alarm/alarmrows.h"
#include "common/dataroot.h"
#include "common/testsupport.h"
#include "database/database.h"
#include "handover/handoverfile.h"
#include "settings/settings.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTranslator>

namespace {

// Marks every text of the context "Alarm" so that a test sees which texts
// went through the translation, and in which context.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "Alarm") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }
    bool isEmpty() const override { return false; }
};

const QDateTime startTime(QDate(2024, 3, 9), QTime(8, 15, 30));

QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Rows of the alarm table as a program stores them, `code` at `time`.
struct Row
{
    int code;
    int minute; // minutes after startTime
};
using Rows = QList<Row>;
} // namespace
Q_DECLARE_METATYPE(Rows)
namespace {

void storeRows(const Rows &rows)
{
    QSqlQuery insert;
    insert.prepare(QStringLiteral("insert into alarm(dateTime, alarm) values(?, ?)"));
    for (const Row &row : rows) {
        insert.addBindValue(timeText(startTime.addSecs(60 * row.minute)));
        insert.addBindValue(row.code);
        insert.exec();
    }
}

} // namespace

class TestAlarm : public QObject
{
    Q_OBJECT

    QDateTime now;
    QStringList mails;

    void advance(int seconds) { now = now.addSecs(seconds); }

private slots:
    void initTestCase()
    {
        TestSupport::openDataRoot();
        // The tests write many small rows; they need no durability.
        QSqlQuery(QStringLiteral("pragma synchronous = off"));
        Alarm::instance()->setClock([this] { return now; });
        Alarm::instance()->setMailSink([this](const QString &text) { mails << text; });
    }

    void init()
    {
        now = startTime;
        Alarm::instance()->clearAlarm();
        TestSupport::clearTables();
        mails.clear();
    }

    // A few status texts as they stand, among them the pairing of Online
    // ("UPS backup") and Standby ("UPS online"); the rest of the table is
    // checked against the AlarmCode enum below.
    void statusTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("CommLost") << int(Alarm::CommLost) << "Communication lost";
        QTest::newRow("MainsFault") << int(Alarm::MainsFault) << "Input voltage fault";
        QTest::newRow("Online") << int(Alarm::Online) << "UPS backup";
        QTest::newRow("Standby") << int(Alarm::Standby) << "UPS online";
        QTest::newRow("BuzzerOn") << int(Alarm::BuzzerOn) << "Buzzer open";
        QTest::newRow("OnBuck") << int(Alarm::OnBuck) << "On Buck";
        QTest::newRow("22") << 22 << QString();
        QTest::newRow("-1") << -1 << QString();
        QTest::newRow("500") << 500 << QString();
        QTest::newRow("0xFFFF") << 0xFFFF << QString();
    }
    void statusTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(Alarm::instance()->alarmText(code), text);
    }

    // Every code of the enum has a text of its own, and textTables below
    // finds no status code with a text outside the enum.
    void everyStatusCodeHasItsOwnText()
    {
        const QMetaEnum codes = QMetaEnum::fromType<Alarm::AlarmCode>();
        QSet<QString> texts;
        for (int i = 0; i < codes.keyCount(); ++i) {
            const QString text = Alarm::instance()->alarmText(codes.value(i));
            QVERIFY2(!text.isEmpty(), codes.key(i));
            QVERIFY2(!texts.contains(text), qPrintable(text));
            texts.insert(text);
        }
    }

    void faultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("g1 first") << 0x10000 << "Input phase sequence error";
        QTest::newRow("g1 first cleared") << 0x10000 + 500 << "Returned from: Input phase sequence error";
        QTest::newRow("g1 gap") << 0x10000 + 6 << QString();
        QTest::newRow("g1 gap cleared") << 0x10000 + 506 << QString();
        QTest::newRow("g1 last") << 0x10000 + 194 << "Battery load time is too long";
        QTest::newRow("g1 after last") << 0x10000 + 195 << QString();
        QTest::newRow("g1 degree sign") << 0x10000 + 130 << QStringLiteral("Battery over temperature(>50\u2103 charging)");
        QTest::newRow("g1 mixed case") << 0x10000 + 29 << "-DC Bus soft start fail(Line)";
        QTest::newRow("g1 repeated 151") << 0x10000 + 151 << "Parallel communication error";
        QTest::newRow("g1 repeated 164") << 0x10000 + 164 << "Parallel communication error";
        QTest::newRow("g2 first") << 0x20000 << "Rectifier over temperature";
        QTest::newRow("g2 last") << 0x20000 + 120 << "Need to check battery";
        QTest::newRow("g2 after last") << 0x20000 + 121 << QString();
        QTest::newRow("g2 last cleared") << 0x20000 + 620 << "Returned from: Need to check battery";
        QTest::newRow("g2 degree signs") << 0x20000 + 118
                                         << QStringLiteral("Ambient temperature >40\u2103 or < -20\u2103");
        QTest::newRow("g2 tol") << 0x20000 + 74 << "Input frequency out of tol.";
        QTest::newRow("g2 last of a run") << 0x20000 + 53 << "Backfeed on bypass";
        QTest::newRow("g2 gap") << 0x20000 + 54 << QString();
        QTest::newRow("group 3") << 0x30000 << QString();
        QTest::newRow("group 2 far") << 0x2FFFF << QString();
    }
    void faultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(Alarm::instance()->alarmText(code), text);
    }

    // The whole code space: how many codes have a text, that each cleared
    // form is the prefix and its fault's text, and that the group lookups
    // agree with alarmText.
    void textTables()
    {
        Alarm *alarm = Alarm::instance();
        int status = 0;
        for (int code = -1000; code < 0x10000; ++code)
            status += !alarm->alarmText(code).isEmpty();
        QCOMPARE(status, QMetaEnum::fromType<Alarm::AlarmCode>().keyCount());

        const int bases[] = {0x10000, 0x20000};
        const int expected[] = {106, 81};
        for (int g = 0; g < 2; ++g) {
            int count = 0;
            int degree = 0;
            for (int n = 0; n < 500; ++n) {
                const int code = bases[g] + n;
                const QString text = alarm->alarmText(code);
                QCOMPARE(g == 0 ? alarm->faultTextGroup1(code) : alarm->faultTextGroup2(code), text);
                QCOMPARE(alarm->alarmText(code + 500),
                         text.isEmpty() ? QString() : QStringLiteral("Returned from: ") + text);
                if (!text.isEmpty()) {
                    ++count;
                    QVERIFY2(n <= (g == 0 ? 194 : 120), qPrintable(text));
                }
                degree += text.contains(QChar(0x2103));
            }
            QCOMPARE(count, expected[g]);
            QCOMPARE(degree, 1);
        }
        QCOMPARE(alarm->alarmText(0x10000 + 0xFFFF), QString());
        QCOMPARE(alarm->alarmText(0x7FFFFFFF), QString());
    }

    void textsAreTranslatedInContextAlarm()
    {
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        Alarm *alarm = Alarm::instance();
        QCOMPARE(alarm->alarmText(Alarm::MainsFault), QStringLiteral("<Input voltage fault>"));
        QCOMPARE(alarm->alarmText(0x10000 + 500), QStringLiteral("<Returned from: ><Input phase sequence error>"));
        QCOMPARE(alarm->faultTextGroup2(0x20000 + 118),
                 QStringLiteral("<Ambient temperature >40\u2103 or < -20\u2103>"));
        QCOMPARE(alarm->alarmText(0x10000 + 506), QString());
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(alarm->alarmText(Alarm::MainsFault), QStringLiteral("Input voltage fault"));
    }

    void addAlarmListsStoresAndMailsOnce()
    {
        Alarm *alarm = Alarm::instance();
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);
        QVERIFY(alarm->addAlarm(Alarm::MainsFault));
        advance(3);
        QVERIFY(alarm->addAlarm(Alarm::MainsFault));
        QCOMPARE(count.count(), 1);
        QCOMPARE(alarm->alarmNum(), 1);
        QCOMPARE(TestSupport::alarmRows(), QList<int>{Alarm::MainsFault});
        QCOMPARE(mails, QStringList{"Input voltage fault"});

        QVERIFY(alarm->addAlarm(0x20000 + 620));
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::MainsFault, 0x20000 + 620}));
        QCOMPARE(TestSupport::alarmRows(), (QList<int>{Alarm::MainsFault, 0x20000 + 620}));
        QCOMPARE(mails.last(), QStringLiteral("Returned from: Need to check battery"));

        const QVariantList all = alarm->allAlarm();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).toMap(), (QVariantMap{{"time", "2024-03-09 08:15:30"}, {"alarm", "Input voltage fault"}}));
        QCOMPARE(all.at(1).toMap().value("time").toString(), QStringLiteral("2024-03-09 08:15:33"));
    }

    void codesWithoutTextAreRefused_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("22") << 22;
        QTest::newRow("-1") << -1;
        QTest::newRow("g1 bit 6") << 0x10000 + 6;
        QTest::newRow("g1 bit 6 cleared") << 0x10000 + 506;
        QTest::newRow("group 3") << 0x30000;
    }
    void codesWithoutTextAreRefused()
    {
        QFETCH(int, code);
        Alarm *alarm = Alarm::instance();
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);
        QVERIFY(!alarm->addAlarm(code));
        alarm->addEvent(code);
        QCOMPARE(alarm->alarmNum(), 0);
        QCOMPARE(count.count(), 0);
        QVERIFY(TestSupport::alarmRows().isEmpty());
        QVERIFY(mails.isEmpty());
        QVERIFY(alarm->allAlarm().isEmpty());
    }

    // An event leaves the list at the first tick 11 or more whole seconds
    // after its last addEvent; an alarm stays.
    void eventsExpire()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addAlarm(Alarm::UPSFault);
        alarm->addEvent(Alarm::BuzzerOn);
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);
        for (int s = 1; s <= 10; ++s) {
            advance(1);
            alarm->onTimerEvent();
        }
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::UPSFault, Alarm::BuzzerOn}));
        QCOMPARE(count.count(), 0);
        advance(1);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), QList<int>{Alarm::UPSFault});
        QCOMPARE(count.count(), 1);
        advance(100);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), QList<int>{Alarm::UPSFault});
        QCOMPARE(count.count(), 1);
    }

    void eventRaisedAgainStartsItsTimeAgain()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addEvent(Alarm::MainsNormal);
        advance(5);
        alarm->addEvent(Alarm::MainsNormal);
        QCOMPARE(TestSupport::alarmRows(), QList<int>{Alarm::MainsNormal});
        QCOMPARE(mails.size(), 1);
        advance(10);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmNum(), 1);
        advance(1);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmNum(), 0);
    }

    void alarmRaisedAsEventLaterExpires()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addAlarm(Alarm::SelfTest);
        alarm->addEvent(Alarm::SelfTest);
        QCOMPARE(TestSupport::alarmRows(), QList<int>{Alarm::SelfTest});
        advance(11);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmNum(), 0);
    }

    void clockSetBackExpiresAtOnce()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addEvent(Alarm::BuzzerOff);
        advance(-60);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmNum(), 0);
    }

    void deleteNotListedEmitsNothing()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addAlarm(Alarm::UPSFault);
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);
        alarm->delAlarm(Alarm::MainsFault);
        QCOMPARE(count.count(), 0);
        alarm->delAlarm(Alarm::UPSFault);
        QCOMPARE(count.count(), 1);
        QCOMPARE(alarm->alarmNum(), 0);
        QCOMPARE(TestSupport::alarmRows(), QList<int>{Alarm::UPSFault});
    }

    // A code that was removed and is listed again as an alarm must not be
    // taken off by the expiry of its earlier event.
    void removedCodeForgetsItsEventTime_data()
    {
        QTest::addColumn<bool>("byClear");
        QTest::newRow("delAlarm") << false;
        QTest::newRow("clearAlarm") << true;
    }
    void removedCodeForgetsItsEventTime()
    {
        QFETCH(bool, byClear);
        Alarm *alarm = Alarm::instance();
        alarm->addEvent(Alarm::MainsFault);
        if (byClear)
            alarm->clearAlarm();
        else
            alarm->delAlarm(Alarm::MainsFault);
        advance(2);
        alarm->addAlarm(Alarm::MainsFault);
        advance(20);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), QList<int>{Alarm::MainsFault});
        QCOMPARE(TestSupport::alarmRows(), (QList<int>{Alarm::MainsFault, Alarm::MainsFault}));
    }

    void clearEmptiesTheListOnce()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addAlarm(Alarm::MainsFault);
        alarm->addEvent(Alarm::BuzzerOn);
        alarm->addAlarm(0x10000 + 1);
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);
        alarm->clearAlarm();
        QCOMPARE(count.count(), 1);
        QCOMPARE(alarm->alarmNum(), 0);
        QVERIFY(alarm->allAlarm().isEmpty());
        advance(30);
        alarm->onTimerEvent();
        QCOMPARE(count.count(), 1);
        QCOMPARE(TestSupport::alarmRows().size(), 3);
    }

    void removeUpsAlarmsKeepsLinkCodes()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addAlarm(Alarm::MainsFault);
        alarm->addEvent(Alarm::CommNormal);
        alarm->addEvent(Alarm::BuzzerOn);
        alarm->addAlarm(0x20000 + 5);
        alarm->addAlarm(Alarm::CommLost);
        const QList<int> stored = TestSupport::alarmRows();
        const int mailCount = mails.size();
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);
        alarm->removeUpsAlarms();
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::CommNormal, Alarm::CommLost}));
        QCOMPARE(count.count(), 1);
        QCOMPARE(TestSupport::alarmRows(), stored);
        QCOMPARE(mails.size(), mailCount);
        alarm->removeUpsAlarms();
        QCOMPARE(count.count(), 1);
        // The removed event's time is gone with it.
        alarm->addAlarm(Alarm::BuzzerOn);
        advance(20);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::CommLost, Alarm::BuzzerOn}));
    }

    // What the table records: the alarms raised and not ended, since when
    // (the first row after the last end), and the latest of a set of codes.
    // The table read and rows added one by one give the same record.
    void record_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("raised");
        QTest::addColumn<QList<int>>("sinceMinute"); // of each raised alarm
        QTest::addColumn<int>("latestOfBuzzer");      // BuzzerOn or BuzzerOff, -1 none

        using A = Alarm;
        const int fault = 0x20000 + 5;
        QTest::newRow("nothing") << Rows{} << QList<int>{} << QList<int>{} << -1;
        QTest::newRow("raised") << Rows{{A::MainsFault, 0}, {A::BuzzerOn, 0}, {fault, 1}}
                                << QList<int>{A::MainsFault, fault} << QList<int>{0, 1} << int(A::BuzzerOn);
        QTest::newRow("ended") << Rows{{A::MainsFault, 0}, {A::BuzzerOn, 0}, {A::MainsNormal, 2}, {A::BuzzerOff, 2},
                                       {fault, 3}, {fault + 500, 4}}
                               << QList<int>{} << QList<int>{} << int(A::BuzzerOff);
        QTest::newRow("stored again while it lasted") << Rows{{A::MainsFault, 0}, {A::MainsFault, 5}}
                                                      << QList<int>{A::MainsFault} << QList<int>{0} << -1;
        QTest::newRow("raised again after its end")
            << Rows{{A::MainsFault, 0}, {A::MainsNormal, 1}, {A::MainsFault, 7}, {A::MainsFault, 9}}
            << QList<int>{A::MainsFault} << QList<int>{7} << -1;
        QTest::newRow("link lost, then battery low")
            << Rows{{A::CommNormal, 0}, {A::CommLost, 3}, {A::BattVolLow, 4}}
            << QList<int>{A::CommLost, A::BattVolLow} << QList<int>{3, 4} << -1;
        QTest::newRow("link back") << Rows{{A::CommLost, 3}, {A::CommNormal, 4}} << QList<int>{} << QList<int>{}
                                   << -1;
    }
    void record()
    {
        QFETCH(Rows, rows);
        QFETCH(QList<int>, raised);
        QFETCH(QList<int>, sinceMinute);
        QFETCH(int, latestOfBuzzer);

        storeRows(rows);
        AlarmRecord added;
        for (const Row &row : rows)
            added.addRow(row.code, startTime.addSecs(60 * row.minute));
        for (const AlarmRecord &record : {AlarmRecord::read(), added}) {
            QCOMPARE(record.raised(), raised);
            for (int i = 0; i < raised.size(); ++i) {
                QVERIFY(record.isRaised(raised.at(i)));
                QCOMPARE(record.since(raised.at(i)), startTime.addSecs(60 * sinceMinute.at(i)));
            }
            QCOMPARE(record.latest({Alarm::BuzzerOn, Alarm::BuzzerOff}), latestOfBuzzer);
            QVERIFY(!record.isRaised(Alarm::BuzzerOn)); // an event is no alarm
        }
    }

    // The program takes the link: the list becomes the raised alarms with
    // the times they were raised at, without a row or a mail; events that
    // waited to expire are gone.
    void resumeListsTheRaisedAlarms()
    {
        Alarm *alarm = Alarm::instance();
        alarm->addEvent(Alarm::CommNormal);
        alarm->addAlarm(Alarm::UPSFault);
        TestSupport::clearTables();
        mails.clear();
        storeRows({{Alarm::MainsFault, 0}, {Alarm::BuzzerOn, 0}, {0x10000 + 2, 3}, {Alarm::MainsFault, 8}});
        QSignalSpy count(alarm, &Alarm::alarmNumChanged);

        alarm->resume(AlarmRecord::read());
        QCOMPARE(alarm->alarmCodes(), (QList<int>{Alarm::MainsFault, 0x10000 + 2}));
        QCOMPARE(alarm->allAlarm().at(0).toMap().value("time").toString(), timeText(startTime));
        QCOMPARE(alarm->allAlarm().at(1).toMap().value("time").toString(), timeText(startTime.addSecs(180)));
        QCOMPARE(count.count(), 1);
        QCOMPARE(TestSupport::alarmRows().size(), 4);
        QVERIFY(mails.isEmpty());
        // Listed already: raised again, nothing is stored.
        QVERIFY(alarm->addAlarm(Alarm::MainsFault));
        QCOMPARE(TestSupport::alarmRows().size(), 4);
        advance(20);
        alarm->onTimerEvent();
        QCOMPARE(alarm->alarmNum(), 2);

        alarm->resume(AlarmRecord());
        QCOMPARE(alarm->alarmNum(), 0);
    }

    // The database takes no rows for a while (a full disk): each alarm is
    // listed and mailed once as it comes; its row waits with its moment, in
    // the hand-over state while the program holds the link, and rows after
    // it wait behind it. A program that takes the link goes on from them as
    // from stored rows and stores them, in order and at their moments, once
    // the database takes rows again: one row and one mail for each alarm.
    void rowsTheDatabaseRefusesWaitWithTheirMoments()
    {
        Alarm *alarm = Alarm::instance();
        AlarmRecord held;
        alarm->takeWaitingRows(&held);
        QVERIFY(QSqlQuery().exec(QStringLiteral("create temp trigger refused before insert on alarm "
                                                "begin select raise(abort, 'database or disk is full'); end")));
        alarm->addAlarm(Alarm::MainsFault);
        advance(30);
        alarm->addEvent(Alarm::BuzzerOn);
        QCOMPARE(mails.size(), 2);
        QVERIFY(TestSupport::alarmRows().isEmpty());
        const auto handedOver = [] {
            HandOverFile::Records records;
            QVector<AlarmRows::Row> rows;
            HandOverFile(HandOverFile::pathIn(TestSupport::dataRoot())).read(&records);
            AlarmRows::decode(records.value(HandOverFile::UnstoredAlarms), &rows);
            QList<QPair<int, QDateTime>> list;
            for (const AlarmRows::Row &row : rows)
                list.append({row.code, row.time});
            return list;
        };
        const QList<QPair<int, QDateTime>> waiting{{Alarm::MainsFault, startTime},
                                                   {Alarm::BuzzerOn, startTime.addSecs(30)}};
        QCOMPARE(handedOver(), waiting);

        // This program lets go of the link and takes it again, as the other
        // program would: the rows are part of the record.
        alarm->leaveWaitingRows();
        AlarmRecord record = AlarmRecord::read();
        alarm->takeWaitingRows(&record);
        QVERIFY(record.isRaised(Alarm::MainsFault));
        QCOMPARE(record.since(Alarm::MainsFault), startTime);
        QCOMPARE(record.latest({Alarm::BuzzerOn, Alarm::BuzzerOff}), int(Alarm::BuzzerOn));
        alarm->resume(record);
        QCOMPARE(alarm->alarmCodes(), QList<int>{Alarm::MainsFault});
        QCOMPARE(alarm->allAlarm().at(0).toMap().value("time").toString(), timeText(startTime));
        QVERIFY(TestSupport::alarmRows().isEmpty());

        // Room again: the next row goes in after the two that waited, which
        // keep their moments.
        QVERIFY(QSqlQuery().exec(QStringLiteral("drop trigger refused")));
        advance(30);
        alarm->addAlarm(Alarm::UPSFault);
        QCOMPARE(TestSupport::alarmRows(), (QList<int>{Alarm::MainsFault, Alarm::BuzzerOn, Alarm::UPSFault}));
        QSqlQuery times(QStringLiteral("select dateTime from alarm order by id limit 2"));
        QStringList stored;
        while (times.next())
            stored << times.value(0).toString();
        QCOMPARE(stored, QStringList({timeText(startTime), timeText(startTime.addSecs(30))}));
        QVERIFY(handedOver().isEmpty());
        QCOMPARE(mails.size(), 3);
        alarm->leaveWaitingRows();
    }

    // The hand-over record of waiting rows: what is written is read back;
    // one of another version or length is refused.
    void waitingRowsRecord()
    {
        const QVector<AlarmRows::Row> rows{{Alarm::CommLost, startTime}, {0x10000 + 7, startTime.addMSecs(1500)}};
        QVector<AlarmRows::Row> read;
        QVERIFY(AlarmRows::decode(AlarmRows::encode(rows), &read));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(1).code, 0x10000 + 7);
        QCOMPARE(read.at(1).time, startTime.addMSecs(1500));
        QVERIFY(AlarmRows::encode({}).isEmpty());
        QVERIFY(AlarmRows::decode(QByteArray(), &read) && read.isEmpty());
        QByteArray other = AlarmRows::encode(rows);
        other[0] = 2;
        QVERIFY(!AlarmRows::decode(other, &read));
        QVERIFY(!AlarmRows::decode(AlarmRows::encode(rows).chopped(1), &read));
    }

    void timerExpiresEventsOnItsOwn()
    {
        // The real clock: raise an event stamped long ago and let the 1 s
        // tick of the singleton remove it.
        Alarm *alarm = Alarm::instance();
        now = QDateTime::currentDateTime().addSecs(-30);
        alarm->addEvent(Alarm::BuzzerOn);
        now = QDateTime::currentDateTime();
        QTRY_COMPARE_WITH_TIMEOUT(alarm->alarmNum(), 0, 3000);
    }

    // The tick rests while no event waits and takes up again with the next
    // one; while events wait it removes each at the first tick 11 or more
    // seconds after it was raised, whatever else waits with it.
    void timerWakesForEachEvent()
    {
        Alarm *alarm = Alarm::instance();
        now = startTime;
        alarm->addEvent(Alarm::BuzzerOn);
        advance(5);
        alarm->addEvent(Alarm::SelfTestFinished);
        advance(6);
        QTRY_COMPARE_WITH_TIMEOUT(alarm->alarmCodes(), QList<int>{Alarm::SelfTestFinished}, 3000);
        advance(5);
        QTRY_COMPARE_WITH_TIMEOUT(alarm->alarmNum(), 0, 3000);

        // Nothing waits now: the tick rests until the next event.
        alarm->addEvent(Alarm::MainsNormal);
        advance(11);
        QTRY_COMPARE_WITH_TIMEOUT(alarm->alarmNum(), 0, 3000);
    }

    void interfaceMembers()
    {
        const QMetaObject *meta = Alarm::instance()->metaObject();
        QCOMPARE(meta->enumerator(meta->indexOfEnumerator("AlarmCode")).keyCount(), 22);
        QVERIFY(meta->indexOfProperty("alarmNum") >= 0);
        QVERIFY(meta->indexOfSignal("alarmNumChanged()") >= 0);
        QVERIFY(meta->indexOfMethod("allAlarm()") >= 0);
        QVERIFY(meta->indexOfSlot("addAlarm(int)") >= 0);
        QVERIFY(meta->indexOfSlot("onTimerEvent()") >= 0);
    }
};

TOLVANE_TEST_MAIN(TestAlarm)
#include "tst_alarm.moc"
