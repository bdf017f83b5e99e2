#pragma once

// Shared set-up of the desktop link tests: the UPS simulator on a pty as the
// stored serial port, the settings, database and alarm list of the test's own
// data root, and helpers to read the wire log and the tables.

#include "common/dataroot.h"
#include "common/testsupport.h"
#include "common/upssimulator.h"
#include "linktools.h"

#include "alarm/alarm.h"
#include "database/database.h"
#include "devcomm/devcomm.h"
#include "driver/megatec/megatec.h"
#include "settings/settings.h"

#include <QSqlQuery>

class LinkFixture
{
public:
    UpsSimulator ups;
    DevComm *dev = nullptr;
    const QString none = QStringLiteral("None");
    // The alarm texts handed to the mail service.
    QStringList mails;

    LinkPace pace;

    // Stores the simulator as the serial link and makes DevComm with this pace.
    bool setUp(const QVariant &saveCycle = 1, const LinkPace &linkPace = LinkPace())
    {
        TestSupport::openDataRoot();
        Alarm::instance()->setMailSink([this](const QString &text) { mails << text; });
        if (!ups.start())
            return false;
        Settings *settings = Settings::instance();
        settings->setSettings(Settings::UpsCommType, DevComm::COM);
        settings->setSettings(Settings::UpsComPort, ups.portName());
        settings->setSettings(Settings::UpsDataSaveCycle, saveCycle);
        dev = DevComm::instance();
        pace = linkPace;
        LinkTools::setPace(dev, pace);
        return true;
    }

    // The simulator back to a normal UPS.
    bool normal()
    {
        return ups.setMode(UpsSimulator::Normal) && ups.setPacing(0) && ups.mute({})
            && ups.set({{"status", "00001000"}, {"effects", true}});
    }

    // Closes the link (if open) and opens the simulator's port again, with
    // empty tables, alarm list and simulator log.
    bool reopen()
    {
        dev->openDevice(DevComm::COM, none);
        TestSupport::clearTables();
        Alarm::instance()->clearAlarm();
        ups.clearLog();
        return dev->openDevice(DevComm::COM, ups.portName());
    }

    bool waitOnline(int timeoutMs = 5000) { return LinkTools::waitOnline(dev, timeoutMs); }

    // Online, reopening the link when it is not.
    bool online()
    {
        return dev->isOnline() || (reopen() && waitOnline());
    }

    // Commands written since the last complete reply the simulator sent.
    static int unanswered(const QList<UpsSimulator::Entry> &log)
    {
        int count = 0;
        for (const UpsSimulator::Entry &entry : log) {
            if (entry.kind == "reply")
                count = 0;
            else if (entry.kind == "cmd")
                ++count;
        }
        return count;
    }

    int stepWhileOnline(int steps) { return LinkTools::stepWhileOnline(dev, ups, steps); }

    // Runs poll steps by hand until the link is lost, checking that it is
    // lost on the ninth command written without a reply and not before. Call
    // it once the simulator has stopped answering. Returns an empty text on
    // success, else what went wrong.
    QString pollUntilLost()
    {
        LinkTools::HandSteps hand(dev, ups);
        if (!hand.ready())
            return QStringLiteral("the link did not settle");
        for (int step = 0; step < 12 && dev->isOnline(); ++step) {
            if (!hand.poll())
                return QStringLiteral("the simulator did not deal with the command");
            const int count = unanswered(ups.log());
            if (dev->isOnline() != (count < 9))
                return QStringLiteral("online %1 after %2 unanswered commands").arg(dev->isOnline()).arg(count);
        }
        if (dev->isOnline())
            return QStringLiteral("still online");
        const int count = unanswered(ups.log());
        return count == 9 ? QString() : QStringLiteral("lost after %1 unanswered commands").arg(count);
    }

    void waitSaveCycles(int cycles) { LinkTools::waitSaveCycles(dev, cycles); }
    void waitPolls(int polls) { LinkTools::waitPolls(dev, polls); }

    static int rowCount(const QString &table)
    {
        QSqlQuery query(QStringLiteral("select count(*) from %1").arg(table));
        return query.next() ? query.value(0).toInt() : -1;
    }

    static QList<int> alarmRows() { return TestSupport::alarmRows(); }
};
