#pragma once

#include <atomic>
#include <exception>
#include <memory>

// A request to stop long work: made on the window's thread (the user's "停止"), seen by the
// work's loops on its own thread. Copies share one request, so the work holds a copy of the
// token its job gives it.
class StopToken {
public:
    StopToken();

    // From any thread; a request stays.
    void requestStop() const;
    bool stopRequested() const;
    // Throws JobStopped once a stop is requested: for a loop that looks once a row.
    void throwIfStopped() const;
    // Waits up to ms milliseconds, and less when a stop is requested meanwhile; true when one
    // is.
    bool waitFor(int ms) const;
    // The request itself, for work that looks at a flag of its own kind.
    const std::atomic<bool> *flag() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// What work throws when it stopped on request. The work leaves nothing half written before it
// throws (its transaction rolled back, its file not put in place), so the job's end need only
// tell the user what was not done.
class JobStopped : public std::exception {
public:
    const char *what() const noexcept override;
    // Whether a job's work ended so.
    static bool is(const std::exception_ptr &error);
};
