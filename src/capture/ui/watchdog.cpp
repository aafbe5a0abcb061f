/*
 * Watches the program's top-level windows on the main window's watchdog timer. Each tick stops the
 * timer and walks the windows, answering the active script-error window with Return. During an
 * unattended run it also closes the program's failure boxes, writing each box's text with a
 * timestamp to standard error and to the log callback, which install points at the log page. The
 * timer restarts even when the walk throws.
 */
#include "watchdog.h"

#include <cstdio>
#include <exception>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "clock.h"
#include "handlerguard.h"
#include "logpage.h"
#include "mainwindow.h"
#include "programtitles.h"
#include "prompter.h"
#include "sendkey.h"
#include "shell.h"
#include "unattendedrun.h"

namespace {

// A function-local static, empty until setClosedBoxLog; while it is empty, logClosedBox writes
// only to standard error.
Watchdog::LogLine &closedBoxLog()
{
    static Watchdog::LogLine log;
    return log;
}

// Standard error and the log: a box the watchdog closed was never read.
void logClosedBox(const QWidget *box)
{
    const auto *messageBox = qobject_cast<const QMessageBox *>(box);
    // A message box is logged by its text, any other window by its title.
    const QString text = messageBox ? messageBox->text() : box->windowTitle();
    const QString line = Watchdog::closedBoxLine(text);
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    // The callback is called only once it has been set.
    if (const Watchdog::LogLine &log = closedBoxLog())
        log(line);
}

} // namespace

QString Watchdog::applicationTitle()
{
    return ProgramTitle::mainProgram();
}

QString Watchdog::scriptErrorTitle()
{
    return QStringLiteral("脚本错误");
}

void Watchdog::install(MainWindow &frame)
{
    QTimer *timer = frame.watchdogTimer();
    // Each watchdogTick runs tick with this timer; the timer is the connection's context object.
    connectGuarded(&frame, &MainWindow::watchdogTick, timer, [timer] { tick(timer); });
    LogPage *page = frame.logPage();
    setClosedBoxLog([page](const QString &line) { page->appendLine(line); });
}

void Watchdog::setClosedBoxLog(LogLine log)
{
    closedBoxLog() = std::move(log);
}

QString Watchdog::closedBoxLine(const QString &boxText)
{
    QString flat = boxText;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Example: "Failed\nagain" becomes the timestamp, the fixed phrase and "Failed again", all on
    // one line.
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" 无人值守时自动关闭的出错提示：") + flat;
}

void Watchdog::tick(QTimer *timer)
{
    // With the timer stopped, event processing inside the walk cannot start a second walk.
    timer->stop();
    try {
        sweepWindows();
    } catch (const std::exception &error) {
        // A failing walk must never stop the watchdog.
        std::fprintf(stderr, "The window watchdog's walk failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "The window watchdog's walk failed.\n");
    }
    // The timer restarts after a successful walk and after a caught failure alike.
    timer->start();
}

void Watchdog::sweepWindows()
{
    const QString failureBox = QString::fromLatin1(Prompter::failureBoxName);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A QPointer turns null when its window is deleted during the walk.
    QList<QPointer<QWidget>> walk;
    for (QWidget *window : windows)
        walk << window;

    for (const QPointer<QWidget> &window : walk) {
        // Answering one window may have closed another.
        if (!window || !window->isVisible())
            continue;
        const QString title = window->windowTitle();
        // Windows without a title and the "Default IME" window are skipped.
        if (title.isEmpty() || title == QLatin1String("Default IME"))
            continue;
        // Return is sent only to an active script-error window, since the key goes to that window.
        if (title.contains(scriptErrorTitle()) && QApplication::activeWindow() == window) {
            SendKey(window, Qt::Key_Return);
            // Four passes of event processing let the key be handled and the window close before
            // the recheck below.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
        // The window may have closed or been deleted in answer to the key.
        if (!window || !window->isVisible())
            continue;
        // Only the failure box, and only while nobody is expected at the screen: a plain notice
        // titled the same stays for the user, as does a failure outside an unattended run.
        if (UnattendedRun::isGoing() && title.contains(applicationTitle()) &&
            window->objectName() == failureBox) {
            logClosedBox(window);
            // The box is logged first, then closed unread.
            window->close();
        }
    }
}
