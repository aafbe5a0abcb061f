#pragma once

#include <QTimer>

// Counts the turns of this thread's event loop with a short timer: while long work runs off
// the thread, the count goes on growing.
class EventLoopTicks {
public:
    EventLoopTicks()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(5);
    }
    int count() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};
