#pragma once

#include <QElapsedTimer>
#include <QTimer>

// A repeating tick that rests while its owner has nothing for it to do. It
// keeps its beat: woken, it ticks when a timer that never rested would have,
// so resting saves the wakeups that would have found nothing to do and
// changes nothing else.
//
//     BeatTimer tick(1000);
//     connect(tick.timer(), &QTimer::timeout, ...);
//     tick.startBeat();  // the beat starts now; no tick yet
//     tick.wake();       // work to do: ticks from the next beat on
//     tick.rest();       // nothing left to do: no more ticks
class BeatTimer
{
public:
    explicit BeatTimer(int intervalMs);

    QTimer *timer() { return &m_timer; }

    // The beat starts (again) now; a running tick falls in with it.
    void startBeat();
    // Ticks from the next beat on; nothing before startBeat() or while ticking.
    void wake();
    void rest() { m_timer.stop(); }
    bool isResting() const { return !m_timer.isActive(); }
    // Time since the last beat (0 to the interval less 1 ms); 0 before startBeat().
    int msSinceBeat() const { return m_beat.isValid() ? int(m_beat.elapsed() % m_interval) : 0; }
private:
    // At each timeout, before the owner's handler: the first wait after a
    // wake may be short, the others are whole intervals.
    void onTimeout();

    QTimer m_timer;
    QElapsedTimer m_beat;
    const int m_interval;
};
