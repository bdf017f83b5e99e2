// The service build of the link against the UPS simulator: it polls and saves
// like the desktop program, marks a lost link only offline, a port that goes
// away is opened again once it is back, and the link can be stopped (handed to
// the desktop program) and started again with the settings of that moment.
#include "common/testsupport.h"
#include "common/upssimulator.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>

namespace {

int rowCount(const QString &table)
{
    QSqlQuery query(QStringLiteral("select count(*) from %1").arg(table));
    return query.next() ? query.value(0).toInt() : -1;
}

// Whether this process has the serial device behind `link` open.
bool holdsPort(const QString &link)
{
    const QString device = QFileInfo(link).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
            return true;
    }
    return false;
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

    bool waitOnline(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!dev->isOnline() && !deadline.hasExpired())
            QTest::qWait(20);
        return dev->isOnline();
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
        Alarm::instance()->setMailSink([](const QString &) {});
        dev = DevComm::instance();
        QCOMPARE(dev->saveCycle(), 1u);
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
        QTest::qWait(250);
        for (int step = 0; step < 12 && dev->isOnline(); ++step) {
            dev->onTimerPollingTimeout();
            QTest::qWait(40);
        }
        QVERIFY(!dev->isOnline());
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        TestSupport::clearTables();
        QTest::qWait(1500);
        QCOMPARE(rowCount("device_data"), 0);
        QVERIFY(ups.setMode(UpsSimulator::Normal));
        QVERIFY(waitOnline(6000));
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
        QVERIFY(holdsPort(ups.portName()));
        const QList<int> alarmsBefore = Alarm::instance()->alarmCodes();
        QSignalSpy online(dev, &DevComm::onlineChanged);
        QSignalSpy data(dev, &DevComm::devDataChanged);

        dev->stop();
        QVERIFY(!dev->isOnline());
        QCOMPARE(online.count(), 1);
        QCOMPARE(online.at(0).at(0).toBool(), false);
        QCOMPARE(data.count(), 1);
        QVERIFY(!holdsPort(ups.portName()));
        QVERIFY(!Alarm::instance()->alarmCodes().contains(Alarm::CommLost));
        QCOMPARE(Alarm::instance()->alarmCodes(), alarmsBefore);

        // Nothing is written to the UPS or to the readings while stopped.
        QVERIFY(ups.clearLog());
        TestSupport::clearTables();
        QTest::qWait(1700);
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
        QVERIFY(holdsPort(ups.portName()));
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
        QVERIFY(holdsPort(other.portName()));
        QVERIFY(!holdsPort(ups.portName()));
        QVERIFY(ups.commands().isEmpty());
        QVERIFY(!other.commands().isEmpty());

        dev->stop();
        storeSetting("ups/comPort", ups.portName());
        dev->start();
        QTRY_VERIFY_WITH_TIMEOUT(dev->isOnline(), 6000);
        QVERIFY(holdsPort(ups.portName()));
    }
};

TOLVANE_TEST_MAIN(TestDevCommService)
#include "tst_devcomm_service.moc"
