#include "startupreport.h"

#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QWidget>
#include <unistd.h>

namespace {

const char *const variable = "KESTROW_REPORT_LIST_SHOWN";

// Milliseconds since this process started, from the kernel's process table; -1 when unknown.
double msecsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray statText = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
long statusKilobytes(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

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
                msecsSinceProcessStart(), statusKilobytes("VmRSS"), statusKilobytes("VmHWM"));
    std::fflush(stdout);
    if (m_quit)
        QCoreApplication::exit(0);
}
