#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>

// Long work of a window runs on a thread of its own while the window's thread goes on turning
// its event loop, so that the window paints and answers meanwhile (JobService::start in
// jobservice.h); what it reports crosses over to the window's thread here.
namespace OffThread {

// Progress a worker reports from its thread: done of total.
using Progress = std::function<void(int done, int total)>;

// Carries a worker's progress to the thread of a context object: posted only when its
// percentage changes (while the total is 0, not known yet, each thousand rows), so that the
// worker never floods the event queue.
class ProgressRelay {
public:
    ProgressRelay(QObject *context, Progress show);
    // The function the worker calls, from any thread.
    Progress report() const;
    // On the context's thread once the worker has ended: shows what was posted and then the
    // last progress reported once more.
    void finish();

private:
    struct State {
        std::atomic<int> lastPercent{-1};
        std::atomic<quint64> last{0};
        std::atomic<bool> reported{false};
    };
    QObject *m_context;
    Progress m_show;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The number of percent a progress of done of total stands for, 100 for nothing to do.
int percent(int done, int total);

} // namespace OffThread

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
