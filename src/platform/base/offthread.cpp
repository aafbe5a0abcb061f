/*
 * ProgressRelay hands a worker a report function that stores each done/total pair in shared atomic
 * state and posts a queued call to the context's thread only when the step changes; finish, on
 * that thread, delivers what was posted and then shows the last pair once more. DatabaseHold
 * counts the holds alive in a plain counter.
 */
#include "offthread.h"

#include <QCoreApplication>
#include <QEvent>

namespace OffThread {

int percent(int done, int total)
{
    // The product is taken in 64 bits: done 30,000,000 times 100 would overflow an int. A total of
    // 0 or less counts as 100 percent.
    return total > 0 ? int(qint64(done) * 100 / total) : 100;
}

ProgressRelay::ProgressRelay(QObject *context, Progress show)
    : m_context(context), m_show(std::move(show))
{
}

Progress ProgressRelay::report() const
{
    if (!m_show)
        return [](int, int) {
        };
    // Each copy of the function holds the shared state, so the state lives as long as any copy
    // does.
    return [context = m_context, show = m_show, state = m_state](int done, int total) {
        // Done goes in the low 32 bits and total in the high ones, so one atomic store keeps the
        // pair consistent for finish.
        state->last.store(quint64(quint32(done)) | (quint64(quint32(total)) << 32));
        state->reported.store(true);
        // While the total is not known, each thousand rows is a step of its own.
        const int now = total > 0 ? percent(done, total) : -2 - done / 1000;
        // Only the caller whose exchange changes the step posts, even with several threads
        // reporting.
        if (state->lastPercent.exchange(now) == now)
            return;
        QMetaObject::invokeMethod(
            context, [show, done, total] { show(done, total); }, Qt::QueuedConnection);
    };
}

void ProgressRelay::finish()
{
    // A worker that never reported shows nothing.
    if (!m_show || !m_state->reported.load())
        return;
    // Queued shows are delivered first, so none of them lands after the final one.
    QCoreApplication::sendPostedEvents(m_context, QEvent::MetaCall);
    const quint64 last = m_state->last.load();
    m_show(int(quint32(last)), int(quint32(last >> 32)));
}

} // namespace OffThread

namespace {
int holds = 0;
}

DatabaseHold::DatabaseHold()
{
    ++holds;
}

DatabaseHold::~DatabaseHold()
{
    --holds;
}

bool DatabaseHold::active()
{
    return holds > 0;
}
