#pragma once

// Shared by the link tests of both programs: a quicker pace of the link for
// tests of other things than the pace itself, poll steps by hand, and the
// meta-object members of DevComm.

#include "common/testsupport.h"
#include "common/upssimulator.h"

#include "devcomm/devcomm_p.h"
#include "platform/serialline.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

#include <sys/ioctl.h>

namespace LinkTools {

// The poll after an answer comes 25 ms later instead of 100, the one after a
// poll without an answer 400 ms later instead of 1500, and a second of the
// save cycle lasts 100 ms. The 250 ms port scan stays; tst_devcomm and
// tst_devcomm_usb check the real pace.
inline LinkPace quickPace()
{
    LinkPace pace;
    pace.answeredMs = 25;
    pace.unansweredMs = 400;
    pace.saveCycleUnitMs = 100;
    return pace;
}

// Sets the pace of the link; before start(), so that every timer takes it.
inline void setPace(DevComm *dev, const LinkPace &pace)
{
    DevCommPrivate::get(dev)->pace = pace;
}

// Let the event loop run for `cycles` save cycles, or for `polls` intervals
// of polls without an answer: long enough for rows or commands to come if
// anything wrote them. For checks that nothing happens.
inline void waitSaveCycles(DevComm *dev, int cycles)
{
    QTest::qWait(cycles * int(dev->saveCycle()) * DevCommPrivate::get(dev)->pace.saveCycleUnitMs);
}

inline void waitPolls(DevComm *dev, int polls)
{
    QTest::qWait(polls * DevCommPrivate::get(dev)->pace.unansweredMs);
}

inline bool waitOnline(DevComm *dev, int timeoutMs)
{
    return UpsSimulator::waitUntil([dev] { return dev->isOnline(); }, timeoutMs);
}

// Whether the link has read everything that reached its serial port.
inline bool portDrained(SerialLine *port)
{
    int queued = 0;
    return !port->isOpen() || (ioctl(port->handle(), FIONREAD, &queued) == 0 && queued == 0);
}

// Poll steps by hand. While a HandSteps lives the link's own poll timer stays
// quiet (both paces are long), so only the test's steps write commands, and
// each step returns once the simulator has dealt with its command and the
// link has read the answer, if there is one. At the end the pace is restored
// and the poll timer runs again at the unanswered pace.
class HandSteps
{
public:
    static constexpr int QuietMs = 600000;
    static constexpr int SettleMs = 50;

    HandSteps(DevComm *dev, UpsSimulator &ups) : m_dev(dev), m_ups(ups), m_link(DevCommPrivate::get(dev))
    {
        // Counts what the link reads from now on.
        m_reading = QObject::connect(port(), &SerialLine::readyRead, [this] { ++m_reads; });
        m_pace = m_link->pace;
        m_link->pace.answeredMs = QuietMs;
        m_link->pace.unansweredMs = QuietMs;
        if (m_link->pollTimer->isActive())
            m_link->pollTimer->start(QuietMs);
        // The link writes nothing more of its own. What it wrote before is
        // dealt with and read once the line has stayed quiet for a moment.
        int entries = -1;
        QElapsedTimer still;
        m_ready = UpsSimulator::waitUntil([&] {
            const QList<QByteArray> outcomes = m_ups.outcomes();
            const int reads = m_reads;
            if (outcomes.size() + reads != entries || !portDrained(port())
                || (!outcomes.isEmpty() && outcomes.constLast().isEmpty())) {
                entries = outcomes.size() + reads;
                still.start();
                return false;
            }
            return still.elapsed() >= SettleMs;
        });
    }

    ~HandSteps()
    {
        QObject::disconnect(m_reading);
        m_link->pace = m_pace;
        if (m_link->pollTimer->isActive())
            m_link->pollTimer->start(m_pace.unansweredMs);
    }

    HandSteps(const HandSteps &) = delete;
    HandSteps &operator=(const HandSteps &) = delete;

    // The link was quiet and everything it had sent was dealt with.
    bool ready() const { return m_ready; }

    bool poll()
    {
        const int sent = m_ups.outcomes().size();
        const int reads = m_reads;
        m_dev->onTimerPollingTimeout();
        // A step writes a command unless the port is closed, or closes it.
        return settled(port()->isOpen() ? sent + 1 : sent, reads);
    }

    // Steps until the link is offline or `steps` ran; the number run.
    int pollWhileOnline(int steps)
    {
        int step = 0;
        for (; step < steps && m_dev->isOnline(); ++step) {
            if (!poll())
                break;
        }
        return step;
    }

private:
    SerialLine *port() const { return m_link->serial->line(); }

    // At least `commands` commands are logged and every one has been dealt
    // with; when the last one was answered, the link has read more since
    // `reads` and nothing is left in the line.
    bool settled(int commands, int reads)
    {
        return UpsSimulator::waitUntil([&] {
            const QList<QByteArray> outcomes = m_ups.outcomes();
            if (outcomes.size() < commands || (!outcomes.isEmpty() && outcomes.constLast().isEmpty()))
                return false;
            const bool answered = !outcomes.isEmpty() && outcomes.constLast() != "none";
            const bool read = !answered || m_reads > reads || !port()->isOpen();
            return read && portDrained(port());
        });
    }

    DevComm *m_dev;
    UpsSimulator &m_ups;
    DevCommPrivate *m_link;
    LinkPace m_pace;
    QMetaObject::Connection m_reading;
    int m_reads = 0;
    bool m_ready = false;
};

inline int stepWhileOnline(DevComm *dev, UpsSimulator &ups, int steps)
{
    HandSteps hand(dev, ups);
    return hand.ready() ? hand.pollWhileOnline(steps) : 0;
}

// A status reply one byte short (46 bytes with the CR): the load lost a digit.
inline QByteArray shortStatus()
{
    return QByteArrayLiteral("(230.0 230.0 230.0 77 50.0 27.0 30.0 00001000");
}

// Status queries (Q1) written from the one that first got `reply` on, that
// one included.
inline int statusQueriesSince(const QList<UpsSimulator::Entry> &log, const QByteArray &reply)
{
    int written = 0;
    for (const UpsSimulator::Entry &entry : log) {
        if (entry.kind == "reply" && entry.text == reply && written == 0)
            written = 1;
        else if (entry.kind == "cmd" && entry.text == "Q1" && written > 0)
            ++written;
    }
    return written;
}

// A UPS whose status replies come one byte short while its other replies are
// fine, stepped by hand from an online link. Only the status queries without
// a reply that is taken count: the link stays online through two of them,
// is lost on the ninth (as silence loses it on the ninth command), and no
// reading is stored meanwhile. An empty text when all this holds, else what
// went wrong. The simulator still gives the short replies afterwards.
inline QString loseToShortStatus(DevComm *dev, UpsSimulator &ups)
{
    if (!ups.clearLog() || !ups.setReply("Q1", shortStatus() + '\r'))
        return QStringLiteral("the simulator did not take the short reply");
    HandSteps hand(dev, ups);
    if (!hand.ready())
        return QStringLiteral("the link did not settle");
    for (int step = 0; step < 12 && statusQueriesSince(ups.log(), shortStatus()) < 3; ++step)
        hand.poll();
    if (!dev->isOnline())
        return QStringLiteral("lost after %1 status queries").arg(statusQueriesSince(ups.log(), shortStatus()));
    // What the last reading taken saved is saved by now.
    waitSaveCycles(dev, 2);
    TestSupport::clearTables();
    hand.pollWhileOnline(40);
    const int written = statusQueriesSince(ups.log(), shortStatus());
    if (dev->isOnline() || written != 9)
        return QStringLiteral("online %1 after %2 status queries").arg(dev->isOnline()).arg(written);
    QSqlQuery rows(QStringLiteral("select count(*) from device_data"));
    if (!rows.next() || rows.value(0).toInt() != 0)
        return QStringLiteral("readings stored while the status was refused");
    return QString();
}

// The meta-object members a class adds, in order: "signal x()", "slot y()",
// "method z()", then "property p" and "enum E".
inline QStringList metaMembers(const QMetaObject &meta)
{
    static const char *const kinds[] = {"method", "signal", "slot", "constructor"};
    QStringList members;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        members << QStringLiteral("%1 %2").arg(QLatin1String(kinds[method.methodType()]),
                                               QString::fromLatin1(method.methodSignature()));
    }
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        members << QStringLiteral("property %1").arg(QLatin1String(meta.property(i).name()));
    for (int i = meta.enumeratorOffset(); i < meta.enumeratorCount(); ++i)
        members << QStringLiteral("enum %1").arg(QLatin1String(meta.enumerator(i).name()));
    return members;
}

} // namespace LinkTools
