#pragma once

#include "platform/bootclock.h"
#include "platform/commandrunner.h"
#include "platform/systempower.h"
#include "platform/windowlist.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

// Stand-ins for the platform layer. Each one is installed while it lives, so
// a test makes one on the stack and the code under test finds it through the
// interface's instance().

class FakeSystemPower : public SystemPower
{
public:
    FakeSystemPower() { SystemPower::setInstance(this); }
    ~FakeSystemPower() override { SystemPower::setInstance(nullptr); }

    bool powerOff() override
    {
        ++calls;
        if (onPowerOff)
            onPowerOff();
        return result;
    }

    int calls = 0;
    bool result = true;
    // Runs inside each powerOff(), e.g. to look at what was written before it.
    std::function<void()> onPowerOff;
};

// The boot clock at a time and in a boot that the test sets.
class FakeBootClock : public BootClock
{
public:
    FakeBootClock() { BootClock::setInstance(this); }
    ~FakeBootClock() override { BootClock::setInstance(nullptr); }

    qint64 msSinceBoot() override { return ms; }
    QByteArray bootId() override { return id; }

    qint64 ms = 3600 * 1000;
    QByteArray id = QByteArray(16, 'a');
};

class FakeWindowList : public WindowList
{
public:
    FakeWindowList() { WindowList::setInstance(this); }
    ~FakeWindowList() override { WindowList::setInstance(nullptr); }

    QVector<WindowInfo> visibleWindows() override
    {
        ++calls;
        return windows;
    }

    QVector<WindowInfo> windows;
    int calls = 0;
};

// Records each run. While held, run() blocks (as a command that has not ended)
// until release() lets one run end. threads() gives the thread of each run; it
// reads null once that thread object is gone (a ShutDownTask deletes itself
// after its end has been delivered).
class FakeCommandRunner : public CommandRunner
{
public:
    FakeCommandRunner() { CommandRunner::setInstance(this); }
    ~FakeCommandRunner() override
    {
        CommandRunner::setInstance(nullptr);
        held = false;
        m_gate.release(1000);
        // A run still held must leave before the gate it waits on is gone.
        while (m_inside.load() > 0)
            QThread::yieldCurrentThread();
    }

    int run(const QString &file) override
    {
        ++m_inside;
        {
            QMutexLocker lock(&m_mutex);
            m_files.append(file);
            m_threads.append(QPointer<QThread>(QThread::currentThread()));
        }
        if (held)
            m_gate.acquire();
        const int code = exitCode;
        --m_inside;
        return code;
    }
    int runChecked(int, const QString &file) override { return run(file); }

    void release() { m_gate.release(); }

    QStringList files() const
    {
        QMutexLocker lock(&m_mutex);
        return m_files;
    }
    QList<QPointer<QThread>> threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

    std::atomic<bool> held{false};
    std::atomic<int> exitCode{0};

private:
    mutable QMutex m_mutex;
    QStringList m_files;
    QList<QPointer<QThread>> m_threads;
    QSemaphore m_gate;
    std::atomic<int> m_inside{0};
};
