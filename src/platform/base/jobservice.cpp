/*
 * Runs each job's work on its own QThread and brings the job's end back to the main thread.
 * launch() refuses a type that is already running, records the job, catches whatever the work
 * throws into the job's result and starts the thread. The thread's finished signal, await() or the
 * application's quit leads to finishStarted(), which joins the thread, runs the end callback under
 * the guard, tells the user about a stop or a failure, and then end() drops the job. Meanwhile an
 * event filter holds the closing of watched windows while jobs run, and end() closes them later.
 */
#include "jobservice.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QThread>

#include "handlerguard.h"
#include "prompter.h"

bool JobEnd::stopped() const
{
    return JobStopped::is(m_error);
}

void JobContext::show(JobLook::Window window, const QString &text) const
{
    Job *job = m_job;
    // Posted after the progress the work reported so far: the look changes in its order.
    QMetaObject::invokeMethod(
        job,
        [job, window, text] {
            job->m_look.window = window;
            if (!text.isEmpty())
                job->m_look.text = text;
            job->m_done = 0;
            job->m_total = 0;
            Q_EMIT job->lookChanged();
        },
        Qt::QueuedConnection);
}

Job::Job(JobType type, QObject *owner)
    : m_type(std::move(type)), m_look(m_type.look), m_owner(owner)
{
}

void Job::stop()
{
    // A stop is requested only once, only while the thread exists and only for a job that allows
    // it, so stopping() is emitted at most once.
    if (!canStop() || !m_thread || m_stop.stopRequested())
        return;
    m_stop.requestStop();
    Q_EMIT stopping();
}

JobService::JobService() = default;

JobService::~JobService() = default;

JobService &JobService::instance()
{
    static JobService service;
    return service;
}

QList<Job *> JobService::running() const
{
    return m_jobs;
}

Job *JobService::running(const QString &typeId) const
{
    for (Job *job : m_jobs) {
        if (job->type().id == typeId)
            return job;
    }
    return nullptr;
}

bool JobService::runsFor(const QObject *owner) const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(),
                       [owner](const Job *job) { return job->owner() == owner; });
}

QString JobService::refusal(const JobType &type)
{
    return QStringLiteral("上一次%1还没有完成，请稍候再试。").arg(type.name);
}

bool JobService::refuse(const JobType &type) const
{
    if (!running(type.id))
        return false;
    Prompter::instance().notice(QStringLiteral("提示"), refusal(type));
    return true;
}

Job *JobService::launch(const JobType &type, QObject *owner,
                        std::function<void(const JobContext &)> work,
                        std::function<void(JobEnd &)> end, JobTexts texts)
{
    if (refuse(type))
        return nullptr;
    auto *job = new Job(type, owner);
    job->m_running = true;
    job->m_texts = std::move(texts);
    job->m_end = std::move(end);
    m_jobs.append(job);
    // The owner is watched so that closing it waits for the job.
    watch(owner);
    job->m_relay = std::make_unique<OffThread::ProgressRelay>(job, [job](int done, int total) {
        job->m_done = done;
        job->m_total = total;
        Q_EMIT job->progress(done, total);
    });
    JobContext context;
    context.m_job = job;
    context.m_stop = job->m_stop;
    context.m_progress = job->m_relay->report();
    // The work gets its context by value. The error is stored before the thread ends, and
    // finishStarted() reads it only after wait(), so the read sees the write.
    job->m_thread = QThread::create([job, work = std::move(work), context] {
        try {
            work(context);
        } catch (...) {
            // What a statement broken off by the stop throws is the stop.
            job->m_result.m_error = context.m_stop.stopRequested()
                                        ? std::make_exception_ptr(JobStopped())
                                        : std::current_exception();
        }
    });
    // The job's context: a job ended already by await() is gone with what it was sent.
    connect(job->m_thread, &QThread::finished, job, [this, job] { finishStarted(job); });
    // Quitting without closing the windows still lets the work end whole.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &JobService::waitForStarted,
            Qt::UniqueConnection);
    Q_EMIT job->started();
    Q_EMIT jobStarted(job);
    if (m_presenter && type.look.window != JobLook::Window::None)
        m_presenter->present(*job);
    // The thread starts only after started() and jobStarted() have been emitted, so their
    // listeners run before any progress arrives.
    job->m_thread->start();
    return job;
}

void JobService::await(Job *job)
{
    if (job && job->m_thread)
        finishStarted(job);
}

void JobService::finishStarted(Job *job)
{
    // A job already finished through await(), the quit or the finished signal has no thread left
    // and is skipped, so its end runs only once.
    if (!m_jobs.contains(job) || !job->m_thread)
        return;
    job->m_thread->wait();
    delete job->m_thread;
    job->m_thread = nullptr;
    // end() runs last, after the end callback and the telling, even when a step in between throws.
    const auto ended = qScopeGuard([this, job] { end(job); });
    job->m_relay->finish();
    Q_EMIT job->workEnded();
    // done runs from the event loop, where nothing may throw: a failure of its own is shown.
    JobEnd &result = job->m_result;
    if (job->m_end)
        guarded([job, &result] { job->m_end(result); });
    tellEnd(*job, result);
}

void JobService::tellEnd(const Job &job, const JobEnd &result) const
{
    // Nothing is shown for a success, or for a result that says it has been told already.
    if (result.succeeded() || result.wasTold())
        return;
    if (result.stopped()) {
        // The launch's own stop text comes before the type's; when both are empty the stop ends
        // silently.
        const QString text =
            job.m_texts.stopped.isEmpty() ? job.type().look.stopped : job.m_texts.stopped;
        if (!text.isEmpty())
            guarded([&text] { Prompter::instance().notice(QStringLiteral("提示"), text); });
        return;
    }
    reportFailure(result.error(), job.m_texts.notDone);
}

void JobService::waitForStarted()
{
    // A copy, because finishStarted() removes jobs from m_jobs through end().
    const QList<Job *> jobs = m_jobs;
    for (Job *job : jobs) {
        if (job->m_thread)
            finishStarted(job);
    }
}

void JobService::setMainWindow(QObject *window)
{
    m_mainWindow = window;
    watch(window);
}

void JobService::setPresenter(JobPresenter *presenter)
{
    m_presenter = presenter;
}

bool JobService::closeHeld(const QObject *window) const
{
    return std::any_of(m_closeAsked.begin(), m_closeAsked.end(),
                       [window](const QPointer<QObject> &asked) { return asked == window; });
}

void JobService::showWait(const QString &text)
{
    if (m_presenter)
        m_presenter->showWait(text);
}

void JobService::end(Job *job)
{
    job->m_running = false;
    m_jobs.removeOne(job);
    Q_EMIT job->finished();
    Q_EMIT jobFinished(job);
    // deleteLater lets the slots of finished() and jobFinished() still use the job.
    job->deleteLater();
    // Closes held for the job go ahead now, after the job has told what it had to tell.
    for (qsizetype i = m_closeAsked.size() - 1; i >= 0; --i) {
        const QPointer<QObject> window = m_closeAsked.at(i);
        if (window && holdsClose(window))
            continue;
        m_closeAsked.removeAt(i);
        // The close is queued, and it passes the filter this time because holdsClose() is now
        // false.
        if (window)
            QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    }
    if (m_closeAsked.isEmpty() && m_waitShown) {
        m_waitShown = false;
        showWait(QString());
    }
}

bool JobService::holdsClose(const QObject *window) const
{
    if (!window)
        return false;
    // The main window waits for any job; any other window waits only for the jobs it owns.
    if (window == m_mainWindow && !m_jobs.isEmpty())
        return true;
    return runsFor(window);
}

void JobService::watch(QObject *window)
{
    if (!window)
        return;
    for (const QPointer<QObject> &watched : std::as_const(m_watched)) {
        if (watched == window)
            return;
    }
    // Pointers to destroyed windows are cleared out first, and a window already watched is not
    // given the filter twice.
    m_watched.removeAll(QPointer<QObject>());
    m_watched.append(window);
    window->installEventFilter(this);
}

bool JobService::eventFilter(QObject *watched, QEvent *event)
{
    // Esc closes a dialog without a close event.
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
                        watched->inherits("QDialog");
    if ((event->type() != QEvent::Close && !escape) || !holdsClose(watched))
        return false;
    // A window closed in the middle would leave the job's handler on a window the user
    // believes gone, or end the program under a file half written: it closes afterwards.
    event->ignore();
    if (!closeHeld(watched))
        m_closeAsked.append(watched);
    m_waitShown = true;
    showWait(QStringLiteral("请稍候"));
    return true;
}
