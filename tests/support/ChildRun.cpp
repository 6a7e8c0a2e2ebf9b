/*
 * Runs the current test again in a second process of this test program. The parent passes a filter
 * with the test's name and puts the same name into the child's environment, which is how
 * inChildRun() tells the two apart. Afterwards it looks for a timeout, then a crash or failing
 * exit code, then a run without a passed test, and records the first it finds together with the
 * child's output.
 */
#include "ChildRun.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace
{

// Names the test a child was started for, so that it runs that test's body and no other.
constexpr char kChildRunVariable[] = "TESTS_CHILD_RUN";

QString currentTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // GoogleTest gives null while no test is running; the empty name then makes inChildRun() false
    // and runCurrentTestInChild() fail early.
    if (!info) {
        return {};
    }
    return QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
}

} // namespace

bool inChildRun()
{
    const QString name = currentTestName();
    return !name.isEmpty() && qEnvironmentVariable(kChildRunVariable) == name;
}

bool runCurrentTestInChild(const QProcessEnvironment &environment, int timeoutMs)
{
    const QString name = currentTestName();
    if (name.isEmpty()) {
        ADD_FAILURE() << "a child run needs a running test";
        return false;
    }
    QProcessEnvironment env = environment;
    env.insert(QString::fromLatin1(kChildRunVariable), name);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    if (!child.waitForStarted(10000)) {
        ADD_FAILURE() << "the child run of " << name.toStdString() << " did not start";
        return false;
    }
    // Events go on being handled meanwhile, for whatever the test watches beside the child.
    const bool ended = waitUntil([&] { return child.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const std::string output = child.readAll().toStdString();
    if (!ended) {
        ADD_FAILURE() << "the child run of " << name.toStdString() << " did not end in " << timeoutMs
                      << " ms:\n"
                      << output;
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ADD_FAILURE() << "the child run of " << name.toStdString()
                      << (child.exitStatus() != QProcess::NormalExit ? " crashed" : " failed") << ":\n"
                      << output;
        return false;
    }
    // Exit code 0 is not enough, since GoogleTest also ends with 0 when the filter matches nothing
    // or the test skips itself. The summary line has to count one passed test.
    if (output.find("[  PASSED  ] 1 test") == std::string::npos) {
        ADD_FAILURE() << "the child run of " << name.toStdString() << " ran no test:\n" << output;
        return false;
    }
    return true;
}
