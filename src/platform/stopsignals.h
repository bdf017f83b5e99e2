#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT as a request to stop, delivered on the event loop: the
// handler only writes a byte to a pipe, which a socket notifier reads, so the
// program ends through its own code (its event loop returns and whatever waits
// for aboutToQuit runs) instead of being cut off where it stood. Several stop
// signals in a row make one request each time the loop comes round. One
// object a process.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // Installs the handlers; false when they cannot be installed.
    bool install();

signals:
    void stopRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
