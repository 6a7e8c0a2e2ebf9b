/*
 * Forks a child that drops to nobody's rights, runs the check there and exits with a code that the
 * parent turns into an AsNobody.
 */
#include "AsNobody.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kSaidFalse = 0;
constexpr int kSaidTrue = 1;
constexpr int kCannotDrop = 3;

} // namespace

void runAsNobody(const std::function<bool()> &check, AsNobody *outcome)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process has no right left to change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(kCannotDrop);
        }
        // _exit leaves alone the exit handlers and stream buffers copied from the parent.
        _exit(check() ? kSaidTrue : kSaidFalse);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    switch (WEXITSTATUS(status)) {
    case kCannotDrop:
        *outcome = AsNobody::CannotDropRights;
        break;
    case kSaidFalse:
        *outcome = AsNobody::False;
        break;
    default:
        *outcome = AsNobody::True;
        break;
    }
}
