#pragma once

class QTimer;
class QString;
class TFormmain;

// Keeps unattended runs going: on every tick of the main window's Timer2 it walks the
// program's top-level windows, answers a script-error window in the foreground with Enter and
// closes the failure boxes of the main program (an error that no handler expected). Questions
// and notices stay until the user answers them.
class Watchdog {
public:
    static QString applicationTitle(); // "nvprint": the title of the boxes it closes
    static QString scriptErrorTitle(); // "脚本错误"

    // Runs on every tick of the main window's Timer2.
    static void install(TFormmain &frame);

    // One tick: the timer is off while the windows are walked, so walks never overlap, and on
    // again afterwards, also when the walk failed.
    static void Timer2Timer(QTimer *timer);
    // One walk over the top-level windows.
    static void SweepWindows();
};
