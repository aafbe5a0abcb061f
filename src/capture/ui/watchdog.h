#pragma once

#include <functional>

class QTimer;
class QString;
class MainWindow;

// Keeps unattended runs going: on every tick of the main window's watchdog timer it walks the
// program's top-level windows, answers a script-error window in the foreground with Enter and,
// while an unattended run is going (UnattendedRun), closes the failure boxes of the main
// program, each logged with its time and text so that the user can read it later. Outside
// such runs a failure box waits for the user, as questions and notices always do.
class Watchdog {
public:
    using LogLine = std::function<void(const QString &line)>;

    static QString applicationTitle(); // "nvprint": the title of the boxes it closes
    static QString scriptErrorTitle(); // "脚本错误"

    // Runs on every tick of the main window's watchdog timer; closed boxes go to its log page.
    static void install(MainWindow &frame);
    // Where the line of a closed box goes besides standard error; empty: standard error only.
    static void setClosedBoxLog(LogLine log);
    // The line of a box closed at a moment: "yyyy-MM-dd HH:mm:ss", then the box's text.
    static QString closedBoxLine(const QString &boxText);

    // One tick: the timer is off while the windows are walked, so walks never overlap, and on
    // again afterwards, also when the walk failed.
    static void tick(QTimer *timer);
    // One walk over the top-level windows.
    static void sweepWindows();
};
