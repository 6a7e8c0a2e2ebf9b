#pragma once

#include <functional>

// What a check said when it ran with the rights of the unprivileged user nobody.
enum class AsNobody { False, True, CannotDropRights };

// Runs check in a forked child with nobody's user and group (65534). A test of a file that its
// user may not read proves nothing as root, which reads everything, so such tests run their check
// here when they find themselves root. Records a fatal failure when the child cannot be started or
// does not end normally; wrap the call in ASSERT_NO_FATAL_FAILURE.
void runAsNobody(const std::function<bool()> &check, AsNobody *outcome);
