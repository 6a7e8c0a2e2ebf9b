#include "platform/framework/EventDelivery.h"

#include <QtGlobal>

namespace events
{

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

} // namespace events
