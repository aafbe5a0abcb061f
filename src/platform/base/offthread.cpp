#include "offthread.h"

#include <atomic>
#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QThread>

#include "prompter.h"

namespace OffThread {

int percent(int done, int total)
{
    return total > 0 ? int(qint64(done) * 100 / total) : 100;
}

void run(const std::function<void(const Progress &)> &work, const Progress &show)
{
    if (!QCoreApplication::instance()) {
        work(show ? show : Progress([](int, int) {}));
        return;
    }
    // Progress reaches the calling thread through an object living there, posted only when
    // its percentage changes so that the worker never floods the event queue.
    QObject relay;
    std::atomic<int> lastPercent{-1};
    const Progress report = [&relay, &lastPercent, show](int done, int total) {
        if (!show)
            return;
        const int now = percent(done, total);
        if (lastPercent.exchange(now) == now)
            return;
        QMetaObject::invokeMethod(
            &relay, [show, done, total] { show(done, total); }, Qt::QueuedConnection);
    };

    std::exception_ptr error;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    // The last progress posted is shown before the caller goes on.
    QCoreApplication::sendPostedEvents(&relay, QEvent::MetaCall);
    if (error)
        std::rethrow_exception(error);
}

void run(const std::function<void()> &work)
{
    run([&work](const Progress &) { work(); });
}

} // namespace OffThread

// Holds the window's close while the job runs.
class JobGuard::CloseFilter : public QObject {
public:
    CloseFilter(JobGuard &guard, QObject *window) : QObject(window), m_guard(guard)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_guard.m_running || watched != parent())
            return false;
        // Closing waits for the job: a window closed in the middle would leave its handler
        // running on a window the user believes gone.
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (event->type() == QEvent::Close || escape) {
            m_guard.m_closeAsked = true;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    JobGuard &m_guard;
};

JobGuard::JobGuard(QObject *window, QString busyTitle, QString busyText)
    : m_window(window), m_busyTitle(std::move(busyTitle)), m_busyText(std::move(busyText))
{
    if (window)
        m_filter = new CloseFilter(*this, window);
}

JobGuard::~JobGuard()
{
    delete m_filter.data();
}

bool JobGuard::refuse() const
{
    if (m_running)
        Prompter::instance().notice(m_busyTitle, m_busyText);
    return m_running;
}

bool JobGuard::run(const std::function<void()> &job)
{
    if (refuse())
        return false;
    m_running = true;
    const auto ended = qScopeGuard([this] {
        m_running = false;
        if (!m_closeAsked)
            return;
        m_closeAsked = false;
        // After the handler that ran the job has returned and shown what it had to show.
        if (m_window)
            QMetaObject::invokeMethod(m_window, "close", Qt::QueuedConnection);
    });
    job();
    return true;
}

namespace {
int holds = 0;
}

DatabaseHold::DatabaseHold()
{
    ++holds;
}

DatabaseHold::~DatabaseHold()
{
    --holds;
}

bool DatabaseHold::active()
{
    return holds > 0;
}
