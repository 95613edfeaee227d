/*
 * Runs real command-line tools through the Processes object that make_qt_processes builds. The
 * earlier tests use run, which waits for the tool and gives back one ProcessResult; the later ones
 * use start, which hands out an owning RunningProcess handle whose life bounds the child's. gtest
 * builds a fresh fixture for each test, so no child or setting carries over. Where a test must
 * wait for a child, it polls under a deadline, so a slow machine delays it but does not change the
 * outcome.
 */
#include "platform/platform.h"
#include "support/qt_printers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace djv {
namespace {

class ProcessesTest : public ::testing::Test {
protected:
    std::unique_ptr<Processes> processes = make_qt_processes();
};

TEST_F(ProcessesTest, RunCapturesStandardOutput) {
    const ProcessResult result = processes->run("echo", {"hello", "two words", "$HOME"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 0);
    // No shell: the arguments arrive as given, nothing is expanded.
    EXPECT_EQ(result.stdout_data, "hello two words $HOME\n");
    EXPECT_TRUE(result.stderr_data.isEmpty());
}

TEST_F(ProcessesTest, RunGivesExitCodeAndStandardError) {
    const ProcessResult result = processes->run("sh", {"-c", "echo oops >&2; exit 3"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.stderr_data, "oops\n");
    EXPECT_TRUE(result.stdout_data.isEmpty());
}

TEST_F(ProcessesTest, RunDoesNotLeaveAToolWaitingForInput) {
    // Without arguments cat copies its input until end of file, so it returns only if run gives
    // the tool an input that ends.
    const ProcessResult result = processes->run("cat", {});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.stdout_data.isEmpty());
}

TEST_F(ProcessesTest, RunReadsLargeOutputWhole) {
    // Three million bytes are more than a pipe normally buffers. The child can finish only if its
    // output is drained while it runs, not after it exits.
    const ProcessResult result = processes->run("sh", {"-c", "head -c 3000000 /dev/zero"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stdout_data.size(), 3000000);
}

TEST_F(ProcessesTest, RunEndsAToolThatRunsPastItsBounds) {
    struct Case {
        QStringList command;
        RunLimits limits;
        RunCut cut;
    };
    // Already true before the run begins, so the stop case needs no second thread.
    std::atomic<bool> stop{true};
    // A 0 or a null pointer leaves that bound off. The two head cases pin the edge of the output
    // limit: 1,000,001 bytes are cut, exactly 1,000,000 pass.
    const Case cases[] = {
        {{"sleep", "30"}, RunLimits{300, 0, nullptr}, RunCut::time_limit},
        {{"yes", "flood"}, RunLimits{0, 1'000'000, nullptr}, RunCut::output_limit},
        {{"sh", "-c", "head -c 1000001 /dev/zero"}, RunLimits{0, 1'000'000, nullptr}, RunCut::output_limit},
        {{"sleep", "30"}, RunLimits{0, 0, &stop}, RunCut::stopped},
        {{"sh", "-c", "head -c 1000000 /dev/zero"}, RunLimits{30'000, 1'000'000, nullptr}, RunCut::none},
    };
    for (const Case& c : cases) {
        const ProcessResult result = processes->run(c.command.first(), c.command.mid(1), c.limits);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.cut, c.cut) << c.command.join(' ').toStdString();
        if (c.cut == RunCut::none) {
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_EQ(result.stdout_data.size(), 1'000'000);
        } else {
            // A tool that was cut off gives no exit code of its own, and what it had written is
            // dropped, so partial output cannot pass for a whole answer.
            EXPECT_EQ(result.exit_code, -1);
            EXPECT_TRUE(result.stdout_data.isEmpty());
        }
    }
}

TEST_F(ProcessesTest, MissingProgramDoesNotStart) {
    const ProcessResult result = processes->run("djv-no-such-program-xyz", {"a"});
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_EQ(processes->start("djv-no-such-program-xyz", {}), nullptr);
}

TEST_F(ProcessesTest, StartedChildRunsUntilTerminated) {
    std::unique_ptr<RunningProcess> child = processes->start("sleep", {"30"});
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->running());
    child->terminate();
    EXPECT_FALSE(child->running());
    child->terminate();  // twice is harmless
    EXPECT_FALSE(child->running());
}

TEST_F(ProcessesTest, StartedChildThatEndsByItselfIsNoLongerRunning) {
    std::unique_ptr<RunningProcess> child = processes->start("sh", {"-c", "exit 0"});
    ASSERT_NE(child, nullptr);
    // Not a timing check: only a bound so a fault cannot hang the run.
    QDeadlineTimer deadline(20000);
    while (child->running() && !deadline.hasExpired()) QThread::msleep(10);
    EXPECT_FALSE(child->running());
}

TEST_F(ProcessesTest, DroppingTheHandleEndsTheChild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pid_path = dir.filePath("child.pid");
    {
        // With sh -c the first argument after the script is $0, here pid_path. The rename makes
        // the file appear complete, and exec lets sleep keep the shell's pid.
        auto child =
            processes->start("sh", {"-c", "echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; exec sleep 30", pid_path});
        ASSERT_NE(child, nullptr);
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(pid_path) && !deadline.hasExpired()) QThread::msleep(10);
    }
    QFile pid_file(pid_path);
    ASSERT_TRUE(pid_file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_file.readAll().trimmed().toInt();
    // Text that is no number converts to 0, and kill with pid 0 would address the test's own
    // process group.
    ASSERT_GT(pid, 0);
    // Signal 0 only asks whether the process is there (and not yet reaped).
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST_F(ProcessesTest, FindProgramGivesTheFirstFoundOnPath) {
    const QString found = processes->find_program({"djv-no-such-program-xyz", "sh", "echo"});
    EXPECT_TRUE(found.endsWith("/sh")) << found.toStdString();
    EXPECT_TRUE(processes->find_program({"djv-no-such-program-xyz"}).isEmpty());
    EXPECT_TRUE(processes->find_program({}).isEmpty());
}

}  // namespace
}  // namespace djv
