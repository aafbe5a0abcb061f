#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "offthread.h"
#include "stoptoken.h"

class QThread;

// A kind of long job. Two jobs of one kind never run together; the name goes into the
// refusal the user sees, "上一次<name>还没有完成，请稍候再试。".
struct JobType {
    QString id;
    QString name;
};

// One long job of the program, from its start to its end. Its work runs off the window's
// thread; the object lives on the window's thread and reports there.
class Job : public QObject {
    Q_OBJECT
public:
    const JobType &type() const { return m_type; }
    // The window whose closing waits for the job; null for none but the program's.
    QObject *owner() const { return m_owner; }
    bool isRunning() const { return m_running; }

    // Whether the work looks at a stop request: it was started with a StopToken.
    bool canStop() const { return m_canStop; }
    // Asks the work to stop, from the window's thread (the user's "停止"); the work stops at
    // its next look, leaves nothing half written and ends with JobStopped, which the job's
    // done tells the user about. Nothing when the work cannot stop or has ended.
    void stop();
    bool stopAsked() const { return m_stop.stopRequested(); }
    // The token the work is given; for work of the window's own that the job waits on.
    const StopToken &stopToken() const { return m_stop; }

Q_SIGNALS:
    void started();
    // Once, when a stop is asked.
    void stopping();
    // done of total, on the window's thread, each time its percentage changes and once more
    // at the end.
    void progress(int done, int total);
    // Once the job has ended and what it tells the user has been told.
    void finished();

private:
    friend class JobService;
    Job(JobType type, QObject *owner);

    JobType m_type;
    QPointer<QObject> m_owner;
    bool m_running = false;
    bool m_canStop = false;
    StopToken m_stop;
    // Its worker and what runs after it.
    QThread *m_thread = nullptr;
    std::exception_ptr m_error;
    std::function<void(std::exception_ptr)> m_done;
    std::unique_ptr<OffThread::ProgressRelay> m_relay;
};

// The long jobs of the program: one registry of the running jobs, one refusal of a second job
// of a kind, one way to run them, and one close policy. A job's work runs on a thread of its
// own and the window's code goes on in done, on the window's thread, once it has ended: no
// window's code waits for a job in an event loop of its own. A window whose closing would leave a
// job's work without its window (the job's owner, and the program's main window for every job) does
// not close while it runs: the close is held, the wait window says so while the window goes on
// painting, and the window closes by itself once the job has ended. Nothing is cut off half
// written.
class JobService : public QObject {
    Q_OBJECT
public:
    static JobService &instance();

    QList<Job *> running() const;
    Job *running(const QString &typeId) const;
    // Whether a job owned by the window runs.
    bool runsFor(const QObject *owner) const;

    // The refusal of a second job of the kind.
    static QString refusal(const JobType &type);
    // Whether a job of the kind runs, telling the user so.
    bool refuse(const JobType &type) const;

    using Done = std::function<void(std::exception_ptr)>;
    using Work = std::function<void(const OffThread::Progress &)>;
    using StoppableWork = std::function<void(const OffThread::Progress &, const StopToken &)>;

    // Starts work on a thread of its own and returns at once; null, starting nothing, when a job
    // of the kind runs (the user is told). The work reports its progress (Job::progress) and,
    // given a StopToken, looks at it in its loops (Job::stop). done runs on the calling thread
    // once the work has ended, with what it threw or null (JobStopped after a stop), while the
    // job is still listed; what done throws passes on to the event loop's handler guard, the
    // job ended. Quitting the program waits for the work.
    Job *start(const JobType &type, QObject *owner, Work work, Done done);
    Job *start(const JobType &type, QObject *owner, StoppableWork work, Done done);

    // The main window: its closing waits for every job.
    void setMainWindow(QObject *window);
    // Shows the wait window with a text while a close waits, an empty text hides it; the
    // program sets it (the base layer has no windows).
    void setWaitDisplay(std::function<void(const QString &)> show);
    // Whether a close of the window is being held.
    bool closeHeld(const QObject *window) const;
    // The wait window for work the user waits for that is no job of its own (a long sort of
    // the list): shown while busy, unless a held close shows it already.
    void showBusy(bool busy);

Q_SIGNALS:
    void jobStarted(Job *job);
    void jobFinished(Job *job);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    JobService();
    ~JobService() override;
    Job *begin(const JobType &type, QObject *owner);
    Job *launch(Job *job, StoppableWork work, Done done);
    void end(Job *job);
    void finishStarted(Job *job);
    void waitForStarted();
    bool holdsClose(const QObject *window) const;
    void watch(QObject *window);

    QList<Job *> m_jobs;
    QPointer<QObject> m_mainWindow;
    QList<QPointer<QObject>> m_watched;
    QList<QPointer<QObject>> m_closeAsked;
    std::function<void(const QString &)> m_showWait;
    bool m_waitShown = false;
};
