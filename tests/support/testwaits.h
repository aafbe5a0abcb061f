#pragma once

#include <QCoreApplication>

// Bounds for waits on events in tests. A test waits for the event itself; these bounds only
// end a wait that would otherwise hang, so they are wide: a loaded machine running the
// sanitizer build can be many times slower than a quiet one. They stay well below the test
// function watchdog of QtTest (five minutes).
namespace TestWaits {

// An event in this process that needs no more than a few turns of the event loop or a page
// load in the test's own browser.
constexpr int eventMs = 60000;

// A program the test starts reaching a point it must reach: its first window, its end.
constexpr int programMs = 120000;

// An event that comes after the program's own interval or wait of intervalMs has run out,
// possibly a few times over.
constexpr int afterInterval(int intervalMs, int times = 1)
{
    return eventMs + 2 * times * intervalMs;
}

// Runs the work already queued: posted events and calls, and timers that are due. A check that
// something did not happen follows this, not a pause: what the code under test has set going is
// then done, however slow the machine.
inline void runQueuedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace TestWaits
