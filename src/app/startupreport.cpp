#include "startupreport.h"

#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "processfigures.h"

namespace {

const char *const variable = "KESTROW_REPORT_LIST_SHOWN";

} // namespace

void StartupReport::watchIfAsked(QWidget *list)
{
    if (!list || !qEnvironmentVariableIsSet(variable))
        return;
    new StartupReport(list, qgetenv(variable) == "quit");
}

StartupReport::StartupReport(QWidget *list, bool quit) : QObject(list), m_quit(quit)
{
    list->installEventFilter(this);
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
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void StartupReport::report()
{
    std::printf("list shown after %.0f ms, resident %ld kB, peak %ld kB\n", m_paintedMs,
                ProcessFigures::residentKilobytes(), ProcessFigures::peakKilobytes());
    std::fflush(stdout);
    if (m_quit)
        QCoreApplication::exit(0);
}
