#pragma once

#include <QObject>

class QSocketNotifier;

// Tells at once when a process of the machine ends: a pidfd, which becomes
// readable as the process exits. A process id may have been reused before the
// watch began, so an end told is a reason to look again, not a fact about the
// program that was meant.
class ProcessEndWatch : public QObject
{
    Q_OBJECT
public:
    explicit ProcessEndWatch(QObject *parent = nullptr);
    ~ProcessEndWatch() override;

    // Watches process `pid` (instead of any watched before); false when it
    // cannot be watched: it does not run, or the kernel has no pidfd.
    bool watch(qint64 pid);
    void stop();
    bool isWatching() const { return m_fd >= 0; }

signals:
    // Once for each watch: the process has ended.
    void ended();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
