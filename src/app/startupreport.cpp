#include "startupreport.h"

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "dataset.h"
#include "processfigures.h"

namespace {

const char *const variable = "KESTROW_REPORT_LIST_SHOWN";
const char *const stallsVariable = "KESTROW_REPORT_STALLS";
constexpr double noteStallMs = 50;
constexpr int tickMs = 5;

} // namespace

void StartupReport::watchIfAsked(QWidget *list, DataSet *orders)
{
    if (!list || !qEnvironmentVariableIsSet(variable))
        return;
    new StartupReport(list, orders, qgetenv(variable) == "quit",
                      qEnvironmentVariableIntValue(stallsVariable));
}

StartupReport::StartupReport(QWidget *list, DataSet *orders, bool quit, int watchUntilMs)
    : QObject(list), m_quit(quit), m_watchUntilMs(watchUntilMs)
{
    list->installEventFilter(this);
    if (m_watchUntilMs > 0 && orders) {
        const auto listIn = [this] {
            m_listInMs = ProcessFigures::msecsSinceStart();
        };
        connect(orders, &DataSet::allRowsRead, this, listIn);
        connect(orders, &DataSet::totalsRead, this, listIn);
    }
}

bool StartupReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // Counted when this first paint is done, before the work the program queues behind it
        // (the rest of a long list's keys); the line itself is written after that round.
        watched->event(event);
        m_paintedMs = ProcessFigures::msecsSinceStart();
        QMetaObject::invokeMethod(this, &StartupReport::report, Qt::QueuedConnection);
        if (m_watchUntilMs > 0) {
            m_ticks = new QTimer(this);
            m_ticks->setTimerType(Qt::PreciseTimer);
            m_ticks->setInterval(tickMs);
            connect(m_ticks, &QTimer::timeout, this, &StartupReport::tick);
            m_lastTickMs = m_paintedMs;
            m_ticks->start();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void StartupReport::report()
{
    std::printf("list shown after %.0f ms, resident %ld kB, peak %ld kB\n", m_paintedMs,
                ProcessFigures::residentKilobytes(), ProcessFigures::peakKilobytes());
    std::fflush(stdout);
    if (m_quit && m_watchUntilMs <= 0)
        QCoreApplication::exit(0);
}

void StartupReport::tick()
{
    const double now = ProcessFigures::msecsSinceStart();
    const double stall = now - m_lastTickMs - tickMs;
    m_longestStallMs = std::max(m_longestStallMs, stall);
    // Each long one on a line of its own, for finding what held the window there.
    if (stall >= noteStallMs) {
        std::printf("stall %.0f ms ending at %.0f ms\n", stall, now);
        std::fflush(stdout);
    }
    m_lastTickMs = now;
    if (now < m_watchUntilMs)
        return;
    m_ticks->stop();
    std::printf("longest stall %.0f ms after the list was shown, list, count and footers last "
                "in after %.0f ms, resident %ld kB at %.0f ms\n",
                m_longestStallMs, m_listInMs, ProcessFigures::residentKilobytes(), now);
    std::fflush(stdout);
    if (m_quit)
        QCoreApplication::exit(0);
}
