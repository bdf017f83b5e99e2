/*
 * Keeps the beat on an elapsed timer: wake() shortens the first wait so the tick lands on the next
 * beat, and onTimeout() sets whole intervals again.
 */
#include "platform/beattimer.h"

BeatTimer::BeatTimer(int intervalMs)
    : m_interval(intervalMs)
{
    m_timer.setInterval(intervalMs);
    // Connected first, so it runs before the owner's handler.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
}

void BeatTimer::startBeat()
{
    m_beat.start();
    if (m_timer.isActive())
        m_timer.start(m_interval);
}

void BeatTimer::wake()
{
    if (!m_beat.isValid() || m_timer.isActive())
        return;
    // With a 1000 ms interval and 2300 ms since startBeat(), this waits 700 ms.
    m_timer.start(m_interval - int(m_beat.elapsed() % m_interval));
}

void BeatTimer::onTimeout()
{
    if (m_timer.interval() != m_interval)
        m_timer.start(m_interval);
}
