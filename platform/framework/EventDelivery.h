#pragma once

#include <exception>
#include <type_traits>
#include <utility>

// The one place where the framework hands an event to the system's handler. An error that
// leaves a handler must not unwind through Qt's event delivery into the main loop, where it
// would end the program: it ends that handler only, is logged, and the event gets its default
// result (a default-made value, false for the Boolean events).
namespace events
{

// Logs an error that left the handler of the named event (nullptr: an event without a name).
void reportEscapedError(const char *event, std::exception_ptr error) noexcept;

template <class Handler, class... Args>
auto deliver(const char *event, Handler &&handler, Args &&...args) noexcept
    -> std::invoke_result_t<Handler, Args...>
{
    using Result = std::invoke_result_t<Handler, Args...>;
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
