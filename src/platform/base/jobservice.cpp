#include "jobservice.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QThread>

#include "handlerguard.h"
#include "prompter.h"

Job::Job(JobType type, QObject *owner) : m_type(std::move(type)), m_owner(owner) {}

void Job::stop()
{
    if (!m_canStop || !m_thread || m_stop.stopRequested())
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

Job *JobService::start(const JobType &type, QObject *owner, Work work, Done done)
{
    Job *job = begin(type, owner);
    if (!job)
        return nullptr;
    return launch(
        job,
        [work = std::move(work)](const OffThread::Progress &progress, const StopToken &) {
            work(progress);
        },
        std::move(done));
}

Job *JobService::start(const JobType &type, QObject *owner, StoppableWork work, Done done)
{
    Job *job = begin(type, owner);
    if (!job)
        return nullptr;
    job->m_canStop = true;
    return launch(job, std::move(work), std::move(done));
}

Job *JobService::launch(Job *job, StoppableWork work, Done done)
{
    job->m_done = std::move(done);
    job->m_relay = std::make_unique<OffThread::ProgressRelay>(
        job, [job](int doneRows, int total) { Q_EMIT job->progress(doneRows, total); });
    job->m_thread = QThread::create(
        [job, work = std::move(work), report = job->m_relay->report(), stop = job->m_stop] {
            try {
                work(report, stop);
            } catch (...) {
                job->m_error = std::current_exception();
            }
        });
    connect(job->m_thread, &QThread::finished, this, [this, job] { finishStarted(job); });
    // Quitting without closing the windows still lets the work end whole.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &JobService::waitForStarted,
            Qt::UniqueConnection);
    job->m_thread->start();
    return job;
}

void JobService::finishStarted(Job *job)
{
    if (!job->m_thread || !m_jobs.contains(job))
        return;
    job->m_thread->wait();
    delete job->m_thread;
    job->m_thread = nullptr;
    const auto ended = qScopeGuard([this, job] { end(job); });
    job->m_relay->finish();
    // done runs from the event loop, where nothing may throw: a failure of its own is shown.
    if (job->m_done)
        guarded([job] { job->m_done(job->m_error); });
}

void JobService::waitForStarted()
{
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

void JobService::setWaitDisplay(std::function<void(const QString &)> show)
{
    m_showWait = std::move(show);
}

bool JobService::closeHeld(const QObject *window) const
{
    return std::any_of(m_closeAsked.begin(), m_closeAsked.end(),
                       [window](const QPointer<QObject> &asked) { return asked == window; });
}

void JobService::showBusy(bool busy)
{
    if (!m_showWait || m_waitShown)
        return;
    m_showWait(busy ? QStringLiteral("请稍候") : QString());
}

Job *JobService::begin(const JobType &type, QObject *owner)
{
    if (refuse(type))
        return nullptr;
    auto *job = new Job(type, owner);
    job->m_running = true;
    m_jobs.append(job);
    watch(owner);
    Q_EMIT job->started();
    Q_EMIT jobStarted(job);
    return job;
}

void JobService::end(Job *job)
{
    job->m_running = false;
    m_jobs.removeOne(job);
    Q_EMIT job->finished();
    Q_EMIT jobFinished(job);
    job->deleteLater();
    // Closes held for the job go ahead now, after the job has told what it had to tell.
    for (qsizetype i = m_closeAsked.size() - 1; i >= 0; --i) {
        const QPointer<QObject> window = m_closeAsked.at(i);
        if (window && holdsClose(window))
            continue;
        m_closeAsked.removeAt(i);
        if (window)
            QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    }
    if (m_closeAsked.isEmpty() && m_waitShown) {
        m_waitShown = false;
        if (m_showWait)
            m_showWait(QString());
    }
}

bool JobService::holdsClose(const QObject *window) const
{
    if (!window)
        return false;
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
    if (m_showWait) {
        m_waitShown = true;
        m_showWait(QStringLiteral("请稍候"));
    }
    return true;
}
