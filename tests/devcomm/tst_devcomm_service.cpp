// The service build of the link against the UPS simulator: it polls and saves
// like the desktop program, marks a lost link only offline, and a port that
// goes away is opened again once it is back.
#include "common/testsupport.h"
#include "common/upssimulator.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "settings/settings.h"

#include <QSettings>
#include <QSqlQuery>

namespace {

int rowCount(const QString &table)
{
    QSqlQuery query(QStringLiteral("select count(*) from %1").arg(table));
    return query.next() ? query.value(0).toInt() : -1;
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
};

TOLVANE_TEST_MAIN(TestDevCommService)
#include "tst_devcomm_service.moc"
