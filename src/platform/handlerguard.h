#pragma once

#include <exception>
#include <functional>

// Ends a handler silently after the user has been told what went wrong.
struct SilentAbort {};

// Runs an event handler. A SilentAbort ends it without a word; any other error shows the
// failure box titled with the application title and is written to standard error. An
// ExplainedError shows its user text (a general one when none was given) with its detail
// behind the box's details button; standard error gets all of it.
// Returns false when the handler did not run to its end.
bool guarded(const std::function<void()> &handler);

// Shows the message of an exception in the failure box and on standard error.
void reportFailure(const std::exception_ptr &error);
