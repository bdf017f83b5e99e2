#pragma once

#include "platform/posixcommandrunner.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <algorithm>

// Runs each command file for real, through the POSIX runner, and keeps the
// thread of every run while it is installed. A ShutDownTask deletes itself
// only after its end has reached the shutdown countdown, so a test that waits
// until the threads are gone knows that the countdown has heard of the end,
// without guessing a time.
class RecordedRuns : public CommandRunner
{
public:
    RecordedRuns() { CommandRunner::setInstance(this); }
    ~RecordedRuns() override { CommandRunner::setInstance(nullptr); }
    RecordedRuns(const RecordedRuns &) = delete;
    RecordedRuns &operator=(const RecordedRuns &) = delete;

    int run(const QString &file) override
    {
        record();
        return m_real.run(file);
    }
    int runChecked(int descriptor, const QString &file) override
    {
        record();
        return m_real.runChecked(descriptor, file);
    }

    // At least one run was made, and every run has ended with its task gone.
    bool allEnded() const
    {
        QMutexLocker lock(&m_mutex);
        return !m_threads.isEmpty()
            && std::all_of(m_threads.cbegin(), m_threads.cend(), [](const QPointer<QThread> &t) { return t.isNull(); });
    }

private:
    void record()
    {
        QMutexLocker lock(&m_mutex);
        m_threads.append(QPointer<QThread>(QThread::currentThread()));
    }

    PosixCommandRunner m_real;
    mutable QMutex m_mutex;
    QList<QPointer<QThread>> m_threads;
};
