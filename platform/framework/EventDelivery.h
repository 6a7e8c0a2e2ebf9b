#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The one place where the framework hands an event to the system's handler. An error that
// leaves a handler must not unwind through Qt's event delivery into the main loop, where it
// would end the program: it ends that handler only, is logged, and the event gets its default
// result (a default-made value, false for the Boolean events).
namespace events
{

// Logs an error that left the handler of the named event.
void reportEscapedError(const char *event, std::exception_ptr error) noexcept;

// How many handlers are running now; a handler that waits in a nested event loop (DoEvents, a
// modal dialog) stays counted while the events delivered inside it run theirs.
int runningHandlers() noexcept;

// Runs work once no handler is running: at once when none is, otherwise when the outermost one
// returns, and only while context still exists. What must not vanish under a handler that is
// waiting (its window) is ended through here.
void whenNoHandlerRuns(QObject *context, std::function<void()> work);

namespace detail
{
void enterHandler() noexcept;
void leaveHandler() noexcept;

struct HandlerScope {
    HandlerScope() noexcept { enterHandler(); }
    ~HandlerScope() { leaveHandler(); }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
};
} // namespace detail

template <class Handler, class... Args>
auto deliver(const char *event, Handler &&handler, Args &&...args) noexcept
    -> std::invoke_result_t<Handler, Args...>
{
    using Result = std::invoke_result_t<Handler, Args...>;
    const detail::HandlerScope running;
    try {
        return std::forward<Handler>(handler)(std::forward<Args>(args)...);
    } catch (...) {
        reportEscapedError(event, std::current_exception());
    }
    if constexpr (!std::is_void_v<Result>) {
        return Result();
    }
}

} // namespace events
