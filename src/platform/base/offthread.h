#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

// Long work of a window runs on a thread of its own while the window's thread goes on turning
// its event loop, so that the window paints and answers meanwhile.
namespace OffThread {

// Progress a worker reports from its thread: done of total.
using Progress = std::function<void(int done, int total)>;

// Runs work on a thread of its own and returns once it has ended, rethrowing what it threw.
// The calling thread's event loop turns meanwhile. The work gets a progress function to call
// from its thread; show, when given, gets the progress on the calling thread each time its
// percentage changes, and once more at the end. Without an application object the work runs
// on the calling thread. The work must touch no window and no connection that the calling
// thread goes on using.
void run(const std::function<void(const Progress &)> &work, const Progress &show = {});
void run(const std::function<void()> &work);

// The number of percent a progress of done of total stands for, 100 for nothing to do.
int percent(int done, int total);

} // namespace OffThread

// One long job of a window at a time. While it runs a second start is refused with a notice,
// and closing the window (its close button, Esc or a close() call) waits: the window closes
// once the job has ended and the handler that ran it has returned.
class JobGuard {
public:
    // window may be null: the job is then one of the whole program.
    JobGuard(QObject *window, QString busyTitle, QString busyText);
    ~JobGuard();
    JobGuard(const JobGuard &) = delete;
    JobGuard &operator=(const JobGuard &) = delete;

    bool isRunning() const { return m_running; }
    // Runs job on the calling thread, which is expected to put its long part off that thread
    // with OffThread::run. False, running nothing, when a job runs already: the user is told.
    bool run(const std::function<void()> &job);
    // Whether a job runs, telling the user so: for commands that must not start meanwhile.
    bool refuse() const;

private:
    class CloseFilter;
    friend class CloseFilter;

    QPointer<QObject> m_window;
    QPointer<QObject> m_filter; // a child of the window
    QString m_busyTitle;
    QString m_busyText;
    bool m_running = false;
    bool m_closeAsked = false;
};

// Jobs that keep the order database file to themselves for a while (a backup closes the
// program's connection; an import writes in one long transaction): work driven by timers that
// would touch the database waits while one runs. Counted on the window's thread.
class DatabaseHold {
public:
    DatabaseHold();
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold &) = delete;
    DatabaseHold &operator=(const DatabaseHold &) = delete;

    static bool active();
};
