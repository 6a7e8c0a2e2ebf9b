/*
 * Tracks how deeply handlers are nested and holds back work until the outermost one returns.
 * deliver brackets each handler with enterHandler and leaveHandler, and the latter empties the
 * queue when the depth reaches zero. The depth and the queue are shared without a lock, so calls
 * must stay on one thread.
 */
#include "platform/framework/EventDelivery.h"

#include <QPointer>
#include <QtGlobal>

#include <vector>

namespace events
{

namespace
{

int depth = 0;

struct Deferred {
    // Becomes null when the object is destroyed, which drops the work.
    QPointer<QObject> context;
    std::function<void()> work;
};

std::vector<Deferred> &deferred()
{
    static std::vector<Deferred> waiting;
    return waiting;
}

} // namespace

void reportEscapedError(const char *event, std::exception_ptr error) noexcept
{
    const char *name = event ? event : "an event";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &escaped) {
        qWarning("Unhandled error in the handler of %s: %s", name, escaped.what());
    } catch (...) {
        qWarning("Unhandled error in the handler of %s", name);
    }
}

int runningHandlers() noexcept
{
    return depth;
}

void whenNoHandlerRuns(QObject *context, std::function<void()> work)
{
    if (!work) {
        return;
    }
    if (depth == 0) {
        work();
        return;
    }
    deferred().push_back({context, std::move(work)});
}

namespace detail
{

void enterHandler() noexcept
{
    ++depth;
}

void leaveHandler() noexcept
{
    if (--depth > 0) {
        return;
    }
    // Taken out first: the work may deliver events of its own.
    std::vector<Deferred> due;
    due.swap(deferred());
    for (Deferred &item : due) {
        if (item.context) {
            // Each item counts as a handler itself, so work it defers is queued anew and runs when
            // that item ends, before the next one here.
            deliver("deferred work", item.work);
        }
    }
}

} // namespace detail

} // namespace events
