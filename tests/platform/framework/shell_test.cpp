/*
 * Runs real command lines through Shell and checks what comes back: the joined output, the exit
 * code, the time limit, and what still runs after execute() returns. The mode is chosen at
 * construction and the limit set before execute(); results are read after it. Where only the
 * started program can tell what happened, it writes to a file in a temporary directory that the
 * test then reads. Recorder and the default time limit change state shared by all Shell objects,
 * so each change is undone.
 */
#include "platform/framework/Shell.h"
#include "tests/support/ProcessEnded.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <utility>
#include <vector>

#include <signal.h>

namespace
{

// Records every command line while it is installed.
class Recorder
{
  public:
    Recorder()
    {
        // The lambda holds this, so a Recorder must stay where it was built; a copy would leave
        // the observer writing to the first object.
        Shell::setObserver([this](const QString &line, Shell::Mode mode) { runs.emplace_back(line, mode); });
    }
    // This body runs before the members are destroyed, so the observer is gone before runs is.
    ~Recorder() { Shell::setObserver({}); }
    std::vector<std::pair<QString, Shell::Mode>> runs;
};

} // namespace

TEST(Shell, RunToCompletionJoinsOutputAndErrorUnchanged)
{
    Recorder recorder;
    Shell shell;
    shell.execute(QStringLiteral("printf 'out\\n'; printf 'err\\n' >&2; printf ' tail  '; exit 3"));
    EXPECT_EQ(shell.result(), QStringLiteral("out\nerr\n tail  "));
    EXPECT_EQ(shell.exitCode(), 3);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].second, Shell::Mode::RunToCompletion);
}

TEST(Shell, ResultIsUtf8AndLargeOutputIsComplete)
{
    Shell shell;
    // A million bytes is more than a pipe holds, so the output must be read while the program
    // still writes; waiting for its exit first would block both sides.
    shell.execute(QStringLiteral("printf 'Київ\\n'; head -c 1000000 /dev/zero | tr '\\0' x"));
    EXPECT_TRUE(shell.result().startsWith(QStringLiteral("Київ\n")));
    // size() counts UTF-16 units: four letters and a line end make 5, although the letters take
    // eight bytes in UTF-8.
    EXPECT_EQ(shell.result().size(), 5 + 1000000);
}

TEST(Shell, NotWaitedForReturnsAtOnceAndTheProgramRuns)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("done"));
    Recorder recorder;
    Shell shell(Shell::Mode::NotWaitedFor);
    // The program waits for a file that only appears after execute() has returned.
    const QString go = dir.filePath(QStringLiteral("go"));
    shell.execute(
        QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; echo seen > '%2'").arg(go, marker));
    EXPECT_TRUE(shell.result().isEmpty());
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_SOON(QFile::exists(marker), 20000);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].second, Shell::Mode::NotWaitedFor);
}

// A detached program is nobody's child of ours (nothing to reap, nothing left as a zombie), reads
// no input of ours, and runs whatever the command line ends with (a comment, say).
TEST(Shell, ANotWaitedForProgramIsNoChildOfOurs)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("pids"));
    Shell shell(Shell::Mode::NotWaitedFor);
    // The single quotes keep $PPID and line for the inner sh. Its read meets the end of input,
    // line stays empty and ${line:-none} prints none.
    shell.execute(
        QStringLiteral("sh -c 'read line; echo \"$PPID ${line:-none}\"' > '%1' # the end").arg(marker));
    // The redirection creates the file before echo fills it, so existence alone would be too
    // early.
    ASSERT_SOON(QFile(marker).size() > 0, 20000);
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList seen = QString::fromUtf8(written.readAll()).trimmed().split(u' ');
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NE(seen[0].toLongLong(), qint64(::getpid())) << "its parent is not this process";
    EXPECT_EQ(seen[1], QStringLiteral("none")) << "it read nothing of ours";
}

TEST(Shell, ObserverSeesTheExactCommandLine)
{
    Recorder recorder;
    const QString line = QStringLiteral("'/a b/exiftool'       -ver ; true");
    Shell shell;
    shell.execute(line);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].first, line);
}

using processes::ended;
using processes::pidIn;

TEST(Shell, ARunPastItsTimeLimitIsKilledWithEverythingItStarted)
{
    QTemporaryDir dir;
    const QString shellPid = dir.filePath(QStringLiteral("shell"));
    const QString childPid = dir.filePath(QStringLiteral("child"));
    Shell shell;
    // The program prints every 0.2 s, so a limit that started again with each output would never
    // run out.
    shell.setTimeLimit(700);
    // A program that never ends and drips output, with a child of its own that never ends either.
    shell.execute(QStringLiteral("echo $$ > '%1'; sleep 1000 & echo $! > '%2'; "
                                 "while :; do printf x; sleep 0.2; done")
                      .arg(shellPid, childPid));
    EXPECT_TRUE(shell.timedOut());
    EXPECT_EQ(shell.exitCode(), -1) << "a killed run is a failed run";
    EXPECT_TRUE(shell.result().isEmpty()) << "half an answer is no answer";
    const qint64 sh = pidIn(shellPid);
    const qint64 child = pidIn(childPid);
    ASSERT_GT(sh, 0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ended(sh));
    EXPECT_TRUE(ended(child)) << "nothing of the run is left once execute() returns";
}

TEST(Shell, TheTimeLimitDefaultsToTheSettingAndSparesRunsWithinIt)
{
    EXPECT_EQ(Shell().timeLimit(), Shell::kDefaultTimeLimitMs);
    const int previous = Shell::setDefaultTimeLimit(5000);
    EXPECT_EQ(previous, Shell::kDefaultTimeLimitMs);
    Shell shell;
    EXPECT_EQ(shell.timeLimit(), 5000);
    Shell::setDefaultTimeLimit(previous);

    shell.execute(QStringLiteral("sleep 0.1; printf done; exit 4"));
    EXPECT_FALSE(shell.timedOut());
    EXPECT_EQ(shell.exitCode(), 4);
    EXPECT_EQ(shell.result(), QStringLiteral("done"));
}
