#pragma once

// # Long jobs: one shape
//
// Every long piece of work of the program (an export, a copy, the group statistics, an import,
// a backup, an increment of waybill numbers, the initialisation, a title-click sort, the start's
// check of a file left by a run that did not end) is a job:
// a future with a done handler and a stop, declared by its type.
//
//     const JobType exportJob{"export", "导出", {JobLook::Window::Wait, "请稍候",
//                                                 "正在导出数据…", JobLook::CanStop}};
//     JobService::instance().run<Written>(
//         exportJob, window, [=](const JobContext &job) { return write(..., job.stop()); },
//         [=](JobResult<Written> &result) { if (result.succeeded()) tell(*result); },
//         {QStringLiteral("没有导出：文件没有写成。")});
//
// - run() returns at once. The work runs on a thread of its own; the window goes on painting
//   and answering, and no window's code waits for a job in an event loop of its own. The one
//   exception is the start's check, before any window shows: the start cannot go on without it.
// - The result is typed: the work's value, or stopped (the work threw JobStopped after the
//   user's 停止, or anything after it: a statement broken off by the stop), or a failure
//   (whatever else it threw). done runs on the window's thread for each of the three, so that
//   the window puts back what it held (views, buttons).
// - Then the service tells the user what the job ended with, in one way for every job: a stop
//   ends quietly, or with the stop text of the type (or of the start); a failure goes to the
//   real failure box through the handler guard, with the error's own user text, else the text
//   the start gave for what was not done, and its reason and detail. done may tell the user of
//   a failure in its own way instead (JobResult::told()).
// - The type declares once how the job shows (JobLook): a gauge, a wait window or nothing; its
//   caption; the text under it saying what runs; whether it shows rows done of rows with a
//   bar; whether it offers 停止; whether it waits a moment before it shows (a sort that ends
//   at once shows nothing). The work may move on to another look for its next step
//   (JobContext::show: the copy's gauge gives way to the wait window of the grouping).
// - The base layer has no widgets: the look is data, and a presenter of the widgets layer
//   installed at the program's start (setPresenter) renders it, as a window over the window
//   that started the job (the modal dialog up, when there is one): a child of it, so that
//   Qt's modal blocking does not swallow the clicks on its 停止, and centred over it.
// - One job of a type at a time: a second start is refused with a notice and returns null.
// - A window whose closing would leave a job's work without its window (the job's starter,
//   and the program's main window for every job) does not close while it runs: the close is
//   held, the wait window says so while the window goes on painting, and the window closes by
//   itself once the job has ended. Quitting the program waits for the work. Nothing is cut off
//   half written.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "offthread.h"
#include "stoptoken.h"

class QThread;

// How a job shows while it runs.
struct JobLook {
    enum class Window {
        None,  // nothing: the starting window shows what it needs itself
        Gauge, // the progress window: a bar of the work's progress
        Wait,  // the wait window: a looping animation, and a bar when rows are counted
    };
    enum Option {
        Plain = 0,
        CanStop = 1,   // 停止 asks the work to stop; the work looks at JobContext::stop()
        ShowsRows = 2, // rows done of rows (or rows done, while the total is unknown)
        Delayed = 4,   // shows only once the job has run for a moment
    };
    Window window = Window::None;
    QString caption; // the window's own caption, "请稍候"
    QString text;    // what runs, under the caption: "正在导出数据…"
    int options = Plain;
    // Told in a notice after a stop; empty for a stop that ends quietly.
    QString stopped = {};

    bool canStop() const { return options & CanStop; }
    bool showsRows() const { return options & ShowsRows; }
    bool delayed() const { return options & Delayed; }
};

// A kind of long job. Two jobs of one kind never run together; the name goes into the
// refusal the user sees, "上一次<name>还没有完成，请稍候再试。".
struct JobType {
    QString id;
    QString name;
    JobLook look = {};
};

// How long a Delayed look waits before it shows.
constexpr int jobLookDelayMs = 300;

// What a job's start may say beyond its type: what was not done, for a failure whose error
// does not say it; the stop text, in place of the type's.
struct JobTexts {
    QString notDone = {};
    QString stopped = {};
};

// How a job's work ended, and whether the user has been told of it.
class JobEnd {
public:
    bool succeeded() const { return !m_error; }
    bool stopped() const;
    bool failed() const { return m_error && !stopped(); }
    const std::exception_ptr &error() const { return m_error; }
    // done told the user of the failure or the stop in its own way: the service says nothing.
    void told() { m_told = true; }
    bool wasTold() const { return m_told; }

private:
    friend class JobService;
    std::exception_ptr m_error;
    bool m_told = false;
};

// The end of a job whose work returns a T: its value when it succeeded.
template <typename T> class JobResult : public JobEnd {
public:
    T &operator*() { return *m_value; }
    T *operator->() { return &*m_value; }
    std::optional<T> &value() { return m_value; }

private:
    friend class JobService;
    std::optional<T> m_value;
};

template <> class JobResult<void> : public JobEnd {
};

class Job;

// What a job's work is given, on its thread.
class JobContext {
public:
    const StopToken &stop() const { return m_stop; }
    // Reports done of total (a total of 0 while it is not known yet); any thread.
    const OffThread::Progress &progress() const { return m_progress; }
    // Moves the job's window on to another look for the work's next step: its window and the
    // text of what runs now (empty keeps the text); the progress starts again.
    void show(JobLook::Window window, const QString &text = {}) const;

private:
    friend class JobService;
    Job *m_job = nullptr;
    StopToken m_stop;
    OffThread::Progress m_progress;
};

// One long job of the program, from its start to its end. Its work runs off the window's
// thread; the object lives on the window's thread and reports there.
class Job : public QObject {
    Q_OBJECT
public:
    const JobType &type() const { return m_type; }
    // The window that started the job: its closing waits for the job, and the job's window
    // shows over it. Null for none but the program's.
    QObject *owner() const { return m_owner; }
    bool isRunning() const { return m_running; }
    // The look the job shows now: its type's, or the one its work moved on to.
    const JobLook &look() const { return m_look; }
    // The last progress reported: done of total.
    int done() const { return m_done; }
    int total() const { return m_total; }

    bool canStop() const { return m_type.look.canStop(); }
    // Asks the work to stop, from the window's thread (the user's 停止); the work stops at
    // its next look, leaves nothing half written and ends stopped. Nothing when the work cannot
    // stop or has ended.
    void stop();
    bool stopAsked() const { return m_stop.stopRequested(); }
    const StopToken &stopToken() const { return m_stop; }

Q_SIGNALS:
    void started();
    // Once, when a stop is asked.
    void stopping();
    // done of total, on the window's thread, each time its percentage changes and once more
    // at the end.
    void progress(int done, int total);
    // The work moved on to another look.
    void lookChanged();
    // The work has ended: its window goes, before done tells anything.
    void workEnded();
    // Once the job has ended and what it tells the user has been told.
    void finished();

private:
    friend class JobService;
    friend class JobContext;
    Job(JobType type, QObject *owner);

    JobType m_type;
    JobLook m_look;
    QPointer<QObject> m_owner;
    bool m_running = false;
    int m_done = 0;
    int m_total = 0;
    StopToken m_stop;
    JobTexts m_texts;
    // Its worker and what runs after it.
    QThread *m_thread = nullptr;
    std::function<void(JobEnd &)> m_end;
    JobEnd m_result;
    std::unique_ptr<OffThread::ProgressRelay> m_relay;
};

// Renders the jobs' looks: the widgets layer installs one at the program's start.
class JobPresenter {
public:
    virtual ~JobPresenter() = default;
    // A job has started: shows it as its look says (Job::look, lookChanged, progress) until
    // Job::workEnded.
    virtual void present(Job &job) = 0;
    // The wait window while a close is held, with a text; an empty text hides it.
    virtual void showWait(const QString &text) = 0;
};

// The long jobs of the program: the registry of the running jobs, the refusal of a second job
// of a kind, the one way to run them and tell their end, and the one close policy.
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

    template <typename T> using Work = std::function<T(const JobContext &)>;
    template <typename T> using Done = std::function<void(JobResult<T> &)>;

    // Starts work on a thread of its own and returns at once; null, starting nothing, when a
    // job of the kind runs (the user is told). done runs on the calling thread once the work
    // has ended, while the job is still listed; then the service tells a stop or a failure
    // (above). What done throws passes to the handler guard, the job ended.
    template <typename T>
    Job *run(const JobType &type, QObject *owner, Work<T> work, Done<T> done, JobTexts texts = {})
    {
        if constexpr (std::is_void_v<T>) {
            return launch(
                type, owner, std::move(work),
                [done = std::move(done)](JobEnd &end) {
                    JobResult<void> result;
                    static_cast<JobEnd &>(result) = end;
                    if (done)
                        done(result);
                    end = result;
                },
                std::move(texts));
        } else {
            auto value = std::make_shared<std::optional<T>>();
            return launch(
                type, owner,
                [work = std::move(work), value](const JobContext &job) {
                    value->emplace(work(job));
                },
                [done = std::move(done), value](JobEnd &end) {
                    JobResult<T> result;
                    static_cast<JobEnd &>(result) = end;
                    result.m_value = std::move(*value);
                    value->reset();
                    if (done)
                        done(result);
                    end = result;
                },
                std::move(texts));
        }
    }

    // Waits for the job's work on the window's thread and ends the job now, its done and what
    // it tells included: for a caller that cannot go on without the result (a list asked for
    // its order while it is sorted).
    void await(Job *job);

    // The main window: its closing waits for every job.
    void setMainWindow(QObject *window);
    // The presenter of the jobs' looks and of the wait window of a held close; not owned,
    // null for none.
    void setPresenter(JobPresenter *presenter);
    // Whether a close of the window is being held.
    bool closeHeld(const QObject *window) const;

Q_SIGNALS:
    void jobStarted(Job *job);
    void jobFinished(Job *job);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    JobService();
    ~JobService() override;
    Job *launch(const JobType &type, QObject *owner, std::function<void(const JobContext &)> work,
                std::function<void(JobEnd &)> end, JobTexts texts);
    void end(Job *job);
    void finishStarted(Job *job);
    void tellEnd(const Job &job, const JobEnd &result) const;
    void waitForStarted();
    bool holdsClose(const QObject *window) const;
    void watch(QObject *window);
    void showWait(const QString &text);

    QList<Job *> m_jobs;
    QPointer<QObject> m_mainWindow;
    QList<QPointer<QObject>> m_watched;
    QList<QPointer<QObject>> m_closeAsked;
    JobPresenter *m_presenter = nullptr;
    bool m_waitShown = false;
};
