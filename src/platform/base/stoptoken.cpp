/*
 * Every copy of a token points to one shared State, so a stop requested through any copy is seen
 * by all of them; the flag is only ever set, never cleared.
 */
#include "stoptoken.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct StopToken::State {
    std::atomic<bool> requested{false};
    std::mutex mutex;
    std::condition_variable changed;
};

StopToken::StopToken() : m_state(std::make_shared<State>()) {}

void StopToken::requestStop() const
{
    {
        // The flag is stored under the mutex that waitFor sleeps on, so a waiter cannot test the
        // flag, miss the store and then sleep for its whole wait.
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->requested.store(true);
    }
    m_state->changed.notify_all();
}

bool StopToken::stopRequested() const
{
    return m_state->requested.load(std::memory_order_relaxed);
}

void StopToken::throwIfStopped() const
{
    if (stopRequested())
        throw JobStopped();
}

bool StopToken::waitFor(int ms) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // A negative ms counts as 0, so the flag is tested once without sleeping; the predicate also
    // absorbs spurious wakeups.
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0),
                                     [this] { return m_state->requested.load(); });
}

const std::atomic<bool> *StopToken::flag() const
{
    return &m_state->requested;
}

const char *JobStopped::what() const noexcept
{
    return "The job was stopped.";
}

bool JobStopped::is(const std::exception_ptr &error)
{
    if (!error)
        return false;
    // The stored exception's type is tested by rethrowing it.
    try {
        std::rethrow_exception(error);
    } catch (const JobStopped &) {
        return true;
    } catch (...) {
        return false;
    }
}
