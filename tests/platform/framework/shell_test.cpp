#include "platform/framework/Shell.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

namespace
{

// Records every command line while it is installed.
class Recorder
{
  public:
    Recorder()
    {
        Shell::setObserver([this](const QString &line, Shell::Mode mode) { runs.emplace_back(line, mode); });
    }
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
    shell.execute(QStringLiteral("printf 'Київ\\n'; head -c 1000000 /dev/zero | tr '\\0' x"));
    EXPECT_TRUE(shell.result().startsWith(QStringLiteral("Київ\n")));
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
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].second, Shell::Mode::NotWaitedFor);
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
