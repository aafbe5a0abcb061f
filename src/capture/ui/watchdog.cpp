#include "watchdog.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "formmain.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"
#include "sendkey.h"
#include "shell.h"

QString Watchdog::applicationTitle()
{
    return ProgramTitle::mainProgram();
}

QString Watchdog::scriptErrorTitle()
{
    return QStringLiteral("脚本错误");
}

void Watchdog::install(TFormmain &frame)
{
    QTimer *timer = frame.Timer2();
    connectGuarded(&frame, &TFormmain::watchdogTick, timer, [timer] { Timer2Timer(timer); });
}

void Watchdog::Timer2Timer(QTimer *timer)
{
    timer->stop();
    try {
        SweepWindows();
    } catch (...) {
        // A failing walk must never stop the watchdog.
    }
    timer->start();
}

void Watchdog::SweepWindows()
{
    const QString failureBox = QString::fromLatin1(Prompter::failureBoxName);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> walk;
    for (QWidget *window : windows)
        walk << window;

    for (const QPointer<QWidget> &window : walk) {
        // Answering one window may have closed another.
        if (!window || !window->isVisible())
            continue;
        const QString title = window->windowTitle();
        if (title.isEmpty() || title == QLatin1String("Default IME"))
            continue;
        if (title.contains(scriptErrorTitle()) && QApplication::activeWindow() == window) {
            SendKey(window, Qt::Key_Return);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
        if (!window || !window->isVisible())
            continue;
        // Only the failure box: a plain notice titled the same stays for the user.
        if (title.contains(applicationTitle()) && window->objectName() == failureBox)
            window->close();
    }
}
