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
        // Counted once the paint and the rest of this round of events are done.
        QMetaObject::invokeMethod(this, &StartupReport::report, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void StartupReport::report()
{
    std::printf("list shown after %.0f ms, resident %ld kB, peak %ld kB\n",
                ProcessFigures::msecsSinceStart(), ProcessFigures::residentKilobytes(),
                ProcessFigures::peakKilobytes());
    std::fflush(stdout);
    if (m_quit)
        QCoreApplication::exit(0);
}
