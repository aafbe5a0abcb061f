#pragma once

#include <exception>
#include <functional>

// Runs long work on a thread of its own while the calling thread's event loop goes on turning,
// so the window keeps painting; returns once the work has ended, with the error that ended it
// (none when it ran through). Without an application object it runs in place. The work must
// not touch widgets or a connection of the calling thread.
std::exception_ptr runOffThread(const std::function<void()> &work);
