// The service build of the link against the UPS simulator: it polls and saves
// like the desktop program, marks a lost link only offline (without a second
// alarm for a mains failure that lasted), loses the link to refused status
// replies, opens a port that went away or failed again once it is back
// (logging the failure once), sends the right UPS-off command after a lost
// link, and can be stopped (handed to the desktop program) and started again
// with the settings of that moment.
#include "common/messagecatcher.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "linktools.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "serviceshutdown/serviceshutdown.h"
#include "settings/settings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

int rowCount(const QString &table)
{
    QSqlQuery query(QStringLiteral("select count(*) from %1").arg(table));
    return query.next() ? query.value(0).toInt() : -1;
}

void storeSetting(const QString &key, const QVariant &value)
{
    QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    Settings::instance()->reload();
}

} // namespace

class TestDevCommService : public QObject
{
    Q_OBJECT

    UpsSimulator ups;
    DevComm *dev = nullptr;
    QStringList mails;

    bool waitOnline(int timeoutMs) { return LinkTools::waitOnline(dev, timeoutMs); }
    void stepWhileOnline(int steps) { LinkTools::stepWhileOnline(dev, ups, steps); }

    static int alarmRows(int code)
    {
        QSqlQuery query(QStringLiteral("select count(*) from alarm where alarm = %1").arg(code));
        return query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        TestSupport::createDataFolders();
        QVERIFY(ups.start());
        // The service build cannot write settings: the file is written first.
        QSettings file(TestSupport::dataRoot() + "/cfg/config.cfg", QSettings::IniFormat);
        file.setValue("ups/commType", int(DevComm::COM));
        file.setValue("ups/comPort", ups.portName());
        file.setValue("ups/saveCycle", 1);
        file.sync();
        Settings::instance()->init();
        Database::instance()->init();
        Alarm::instance()->setMailSink([this](const QString &text) { mails << text; });
        dev = DevComm::instance();
        LinkTools::setPace(dev, LinkTools::quickPace());
        QCOMPARE(dev->saveCycle(), 1u);
    }

    // The service's link has no properties and nothing invokable: only its
    // signals, the slots of its timers and port, and the link type.
    void memberLists()
    {
        QCOMPARE(LinkTools::metaMembers(DevComm::staticMetaObject),
                 QStringList({"signal devDataChanged()", "signal onlineChanged(bool)", "slot onTimerPollingTimeout()",
                              "slot onTimerSaveTimeout()", "slot onCOMReadyRead()", "enum CommunicationType"}));
    }

    void pollsAndSaves()
    {
        QVERIFY(ups.clearLog());
        dev->start();
        QVERIFY(ups.waitForCommands(11, 6000));
        QCOMPARE(ups.commands().mid(0, 11),
                 QList<QByteArray>({"BT", "BP", "NQU", "F", "I", "Q1", "A1", "BT", "BP", "Q1", "A1"}));
        QVERIFY(dev->isOnline());
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::CommNormal));
        TestSupport::clearTables();
        QTRY_VERIFY_WITH_TIMEOUT(rowCount("device_data") >= 2, 3000);
    }

    void lostLinkIsOnlyOffline()
    {
        QVERIFY(dev->isOnline());
        QVERIFY(ups.setMode(UpsSimulator::Silent));
        stepWhileOnline(12);
        QVERIFY(!dev->isOnline());
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        TestSupport::clearTables();
        LinkTools::waitSaveCycles(dev, 3);
        QCOMPARE(rowCount("device_data"), 0);
        QVERIFY(ups.setMode(UpsSimulator::Normal));
        QVERIFY(waitOnline(6000));
    }

    // Mains fails, the UPS goes silent until the link is lost, then answers
    // with the mains still failed: one alarm row and one mail in all.
    void mainsFailureOutlastsALostLink()
    {
        QVERIFY(waitOnline(6000));
        TestSupport::clearTables();
        mails.clear();
        QVERIFY(ups.set({{"status", "10001000"}}));
        QTRY_VERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));
        QVERIFY(ups.setMode(UpsSimulator::Silent));
        stepWhileOnline(12);
        QVERIFY(!dev->isOnline());
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));

        QVERIFY(ups.setMode(UpsSimulator::Normal));
        QVERIFY(waitOnline(6000));
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsFault));
        QVERIFY(ups.waitPastAnswered("A1")); // the fault bitmap
        QCOMPARE(alarmRows(Alarm::MainsFault), 1);
        QCOMPARE(mails, QStringList{"Input voltage fault"});

        QVERIFY(ups.set({{"status", "00001000"}}));
        QTRY_VERIFY(Alarm::instance()->alarmCodes().contains(Alarm::MainsNormal));
    }

    // Status replies one byte short while the other replies are fine: the
    // link is lost on the ninth status query, without an alarm, and no
    // readings are stored from the first.
    void refusedStatusLosesTheLink()
    {
        QVERIFY(waitOnline(6000));
        const QString lost = LinkTools::loseToShortStatus(dev, ups);
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QCOMPARE(alarmRows(Alarm::CommLost), 0);
        TestSupport::clearTables();
        LinkTools::waitSaveCycles(dev, 3);
        QCOMPARE(rowCount("device_data"), 0);
        QVERIFY(ups.clearReply("Q1"));
        QVERIFY(waitOnline(6000));
    }

    // A port that fails each time it is opened (the line is hung up): a
    // minute of poll steps logs the failure once, and its end once.
    void failingPortIsLoggedOnce()
    {
        QVERIFY(waitOnline(6000));
        MessageCatcher log;
        if (!ups.setMode(UpsSimulator::HangUp))
            QSKIP("the simulator cannot hang up its line here (TIOCVHANGUP needs CAP_SYS_ADMIN)");
        for (int step = 0; step < 40; ++step) {
            dev->onTimerPollingTimeout();
            // The hang-up reaches the link, which closes the port.
            QVERIFY(UpsSimulator::waitUntil([this] { return !ups.isOpenHere(); }));
        }
        QVERIFY(!dev->isOnline());
        QVERIFY(ups.commands().size() >= 40);
        QCOMPARE(log.texts().filter(ups.portName()).size(), 1);

        QVERIFY(ups.setMode(UpsSimulator::Normal));
        QVERIFY(waitOnline(6000));
        QTRY_COMPARE(log.texts().filter(ups.portName()).size(), 2);
        QVERIFY(log.texts().filter(ups.portName()).last().contains("works again"));
    }

    void portComesBack()
    {
        QVERIFY(dev->isOnline());
        QVERIFY(ups.vanish());
        QTRY_VERIFY_WITH_TIMEOUT(!dev->isOnline(), 2000);
        QVERIFY(ups.clearLog());
        QVERIFY(ups.appear());
        QVERIFY(waitOnline(8000));
        QVERIFY(!ups.commands().isEmpty());
    }

    void stopLetsGoWithoutAlarm()
    {
        QVERIFY(waitOnline(6000));
        QVERIFY(ups.isOpenHere());
        const QList<int> alarmsBefore = Alarm::instance()->alarmCodes();
        QSignalSpy online(dev, &DevComm::onlineChanged);
        QSignalSpy data(dev, &DevComm::devDataChanged);

        dev->stop();
        QVERIFY(!dev->isOnline());
        QCOMPARE(online.count(), 1);
        QCOMPARE(online.at(0).at(0).toBool(), false);
        QCOMPARE(data.count(), 1);
        QVERIFY(!ups.isOpenHere());
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        QCOMPARE(Alarm::instance()->alarmCodes(), alarmsBefore);

        // Nothing is written to the UPS or to the readings while stopped.
        QVERIFY(ups.clearLog());
        TestSupport::clearTables();
        LinkTools::waitPolls(dev, 2);
        QVERIFY(ups.commands().isEmpty());
        QCOMPARE(rowCount("device_data"), 0);
        QCOMPARE(rowCount("alarm"), 0);
    }

    // A self-test and an output-off queued while the desktop program held the
    // link would reach the UPS late: they are dropped when the link starts.
    void commandsQueuedWhileStoppedAreDropped()
    {
        QVERIFY(!dev->isOnline());
        dev->setSelfTest(2, 0);
        dev->setShutdown(true, 5);
        QVERIFY(ups.clearLog());
        dev->start();
        QVERIFY(waitOnline(6000));
        QVERIFY(ups.waitForCommands(8, 6000));
        for (const QByteArray &command : ups.commands())
            QVERIFY2(!command.startsWith('T') && !command.startsWith('S'), command.constData());

        // A command given while the link runs goes out.
        dev->setSelfTest(2, 0);
        QTRY_VERIFY_WITH_TIMEOUT(ups.commands().contains("T"), 3000);
        QVERIFY(ups.isOpenHere());
    }

    // The port named in the settings when the link starts again is the one
    // that is opened.
    void startTakesTheStoredPort()
    {
        UpsSimulator other;
        QVERIFY(other.start());
        dev->stop();
        storeSetting("ups/comPort", other.portName());
        QVERIFY(ups.clearLog());
        dev->start();
        QTRY_VERIFY_WITH_TIMEOUT(dev->isOnline(), 6000);
        QVERIFY(other.isOpenHere());
        QVERIFY(!ups.isOpenHere());
        QVERIFY(ups.commands().isEmpty());
        QVERIFY(!other.commands().isEmpty());

        dev->stop();
        storeSetting("ups/comPort", ups.portName());
        dev->start();
        QTRY_VERIFY_WITH_TIMEOUT(dev->isOnline(), 6000);
        QVERIFY(ups.isOpenHere());
    }

    // While the desktop program held the link, the mains failed and came back
    // and it stored both. Taken back, the link stores and mails nothing of it
    // again, raises no "Communication established" (the link was up), and
    // stores a reading with the first reply, not a save cycle later.
    void takeBackGoesOnFromTheRecord()
    {
        QVERIFY(waitOnline(6000));
        dev->stop();
        TestSupport::clearTables();
        QSqlQuery insert;
        insert.prepare(QStringLiteral("insert into alarm(alarm) values(?)"));
        const QList<int> stored = {Alarm::CommNormal, Alarm::MainsFault, Alarm::MainsNormal};
        for (int code : stored) {
            insert.addBindValue(code);
            insert.exec();
        }
        QVERIFY(ups.set({{"status", "00001000"}}));
        mails.clear();
        DevCommPrivate *link = DevCommPrivate::get(dev);
        link->saveCycle = DevComm::MaxSaveCycle;
        dev->start();
        QVERIFY(Alarm::instance()->alarmCodes().isEmpty());
        QVERIFY(waitOnline(6000));
        QCOMPARE(rowCount("device_data"), 1);
        QVERIFY(ups.waitPastAnswered("A1"));
        QCOMPARE(rowCount("alarm"), stored.size());
        QVERIFY(mails.isEmpty());
        QVERIFY(Alarm::instance()->alarmCodes().isEmpty());
        link->saveCycle = 1;
        link->startSaveTimer();
    }

    // A port that does not open is a lost link after as many poll steps as
    // silence needs, also where the link has not been up since the start:
    // "Communication lost" once (row and mail), one log line naming the port
    // and why. When the alarm record holds a loss that the other program
    // raised already, it is listed again without a row or a mail. Once the
    // port opens, "Communication established".
    void unopenedPortIsALostLink_data()
    {
        QTest::addColumn<int>("recorded"); // the link's latest code in the table
        QTest::newRow("link recorded up") << int(Alarm::CommNormal);
        QTest::newRow("loss recorded") << int(Alarm::CommLost);
    }
    void unopenedPortIsALostLink()
    {
        QFETCH(int, recorded);
        QVERIFY(waitOnline(6000));
        dev->stop();
        TestSupport::clearTables();
        QSqlQuery insert;
        insert.prepare(QStringLiteral("insert into alarm(alarm) values(?)"));
        insert.addBindValue(recorded);
        QVERIFY(insert.exec());
        mails.clear();
        QTemporaryDir folder;
        const QString port = folder.filePath("ups");
        storeSetting("ups/comPort", port);
        MessageCatcher log;
        QElapsedTimer clock;
        clock.start();
        dev->start();
        QTRY_VERIFY_WITH_TIMEOUT(Alarm::instance()->alarmCodes().contains(Alarm::CommLost), 8000);
        // Nine attempts: the first at the start, eight poll steps later.
        QVERIFY(clock.elapsed() >= 8 * DevCommPrivate::get(dev)->pace.unansweredMs - 50);
        const bool raisedHere = recorded != Alarm::CommLost;
        QCOMPARE(alarmRows(Alarm::CommLost), 1);
        QCOMPARE(mails, raisedHere ? QStringList{"Communication lost"} : QStringList());
        QCOMPARE(log.texts().filter(port).size(), 1);
        QVERIFY(log.texts().filter(port).first().contains("there is no such device"));
        LinkTools::waitPolls(dev, 3);
        QCOMPARE(alarmRows(Alarm::CommLost), 1);

        QVERIFY(QFile::link(QFileInfo(ups.portName()).symLinkTarget(), port));
        QVERIFY(waitOnline(6000));
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        QVERIFY(Alarm::instance()->alarmCodes().contains(Alarm::CommNormal));
        QCOMPARE(alarmRows(Alarm::CommNormal), recorded == Alarm::CommNormal ? 2 : 1);
        QCOMPARE(mails.count("Communication established"), 1);
        QCOMPARE(log.texts().filter(port).size(), 2);

        dev->stop();
        storeSetting("ups/comPort", ups.portName());
        dev->start();
        QVERIFY(waitOnline(6000));
    }

    // Mains fails and the shutdown countdown runs; the UPS goes silent and
    // the link is lost. The UPS-off command at the end of the countdown
    // follows the mains state last read: off, and back on with the mains.
    void upsOffAfterTheLinkIsLost()
    {
        const QVariantMap settings = {
            {"shutdown/enable", true},          {"shutdown/mainFaultTime", 1}, {"shutdown/mainFaultCapacity", 0},
            {"shutdown/UPSOff", true},          {"shutdown/UPSOffTime", 1},    {"shutdown/execEnable", false},
            {"shutdown/osOff", false},
        };
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            storeSetting(it.key(), it.value());
        QVERIFY(waitOnline(6000));
        ServiceShutdown shutdown; // ticked by hand
        QSignalSpy started(&shutdown, &ServiceShutdown::shutdownStarted);
        QVERIFY(ups.set({{"status", "10001000"}}));
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 60);

        QVERIFY(ups.setMode(UpsSimulator::Silent));
        {
            LinkTools::HandSteps hand(dev, ups); // only the steps below poll
            QVERIFY(hand.ready());
            hand.pollWhileOnline(12);
            QVERIFY(!dev->isOnline());
            QVERIFY(ups.clearLog());
            for (int tick = 0; tick < 60; ++tick)
                shutdown.onTimerTimeout();
            dev->onTimerPollingTimeout();
            dev->onTimerPollingTimeout();
            QTRY_COMPARE(ups.commands(), (QList<QByteArray>{"S01", "S01"}));
        }

        QVERIFY(ups.set({{"status", "00001000"}}));
        QVERIFY(ups.setMode(UpsSimulator::Normal));
        QVERIFY(waitOnline(6000));
    }
};

TOLVANE_TEST_MAIN(TestDevCommService)
#include "tst_devcomm_service.moc"
