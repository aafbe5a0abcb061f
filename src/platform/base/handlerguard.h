#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QString>

// Ends a handler silently after the user has been told what went wrong.
struct SilentAbort {};

// Runs an event handler. A SilentAbort ends it without a word; any other error shows the
// failure box titled with the application title and is written to standard error. An
// ExplainedError shows its user text (a general one when none was given) and its reason with
// its detail behind the box's details button; standard error gets all of it. An InputError
// (what the user typed) is a notice titled "提示".
// Returns false when the handler did not run to its end.
bool guarded(const std::function<void()> &handler);

// Shows the message of an exception in the failure box and on standard error. notDone says
// what was not done when the error does not: an ExplainedError without a user text shows it,
// another error shows it above its own message.
void reportFailure(const std::exception_ptr &error, const QString &notDone = {});

namespace HandlerGuardDetail {

template <typename Receiver, typename Class, typename... Args>
auto guardedSlot(Receiver *receiver, void (Class::*handler)(Args...))
{
    static_assert(std::is_base_of_v<Class, Receiver>);
    // The slot takes the handler's own arguments, the first of the signal's.
    return [receiver, handler](Args... args) {
        guarded([&] { (receiver->*handler)(std::forward<Args>(args)...); });
    };
}

// The arguments of a functor's call operator (a lambda that is no template).
template <typename Call> struct CallOperator;
template <typename C, typename R, typename... Args> struct CallOperator<R (C::*)(Args...) const> {
    template <typename Handler> static auto guardedSlot(Handler handler)
    {
        return [handler = std::move(handler)](Args... args) {
            guarded([&] { handler(std::forward<Args>(args)...); });
        };
    }
};

} // namespace HandlerGuardDetail

// Connects a signal to a handler of the receiver that runs through the guard. The handler
// takes none or the first of the signal's arguments. The connection ends with the receiver.
template <typename Sender, typename Signal, typename Receiver, typename Class, typename... Args>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, Receiver *receiver,
                                       void (Class::*handler)(Args...))
{
    return QObject::connect(sender, signal, receiver,
                            HandlerGuardDetail::guardedSlot(receiver, handler));
}

// The same for a functor (a lambda); the receiver is the context whose end ends the
// connection.
template <typename Sender, typename Signal, typename Handler>
requires(!std::is_member_function_pointer_v<Handler>) QMetaObject::Connection
    connectGuarded(const Sender *sender, Signal signal, const QObject *receiver, Handler handler)
{
    using Call = HandlerGuardDetail::CallOperator<decltype(&Handler::operator())>;
    return QObject::connect(sender, signal, receiver, Call::guardedSlot(std::move(handler)));
}
