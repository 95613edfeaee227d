#include "base/bounded_run.h"

#include <QElapsedTimer>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace djv {

namespace {
constexpr qsizetype kMaxStderr = 64 * 1024;
constexpr int kPollMs = 50;
}  // namespace

ProcessResult run_bounded(const QString& program, const QStringList& args, const RunLimits& limits) {
    ProcessResult result;
    QProcess process;
#ifdef Q_OS_LINUX
    // The kernel ends the tool with the thread that started it: a killed
    // window must not leave a reader running for hours.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent]() {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the parent was already gone
    });
#endif
    process.start(program, args, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) return result;
    result.started = true;
    // Tools that read standard input must see its end, not wait for us.
    process.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    const auto drain = [&]() {
        result.stdout_data.append(process.readAllStandardOutput());
        const QByteArray err = process.readAllStandardError();
        if (result.stderr_data.size() < kMaxStderr)
            result.stderr_data.append(err.left(kMaxStderr - result.stderr_data.size()));
    };
    for (;;) {
        const bool finished = process.waitForFinished(kPollMs) || process.state() == QProcess::NotRunning;
        drain();
        if (finished) break;
        if (limits.max_output_bytes > 0 && result.stdout_data.size() > limits.max_output_bytes) {
            result.cut = RunCut::output_limit;
        } else if (limits.time_limit_ms > 0 && clock.elapsed() > limits.time_limit_ms) {
            result.cut = RunCut::time_limit;
        } else if (limits.stop && limits.stop->load()) {
            result.cut = RunCut::stopped;
        }
        if (result.cut != RunCut::none) {
            process.kill();
            process.waitForFinished(-1);
            result.stdout_data.clear();
            return result;
        }
    }
    // The last bytes may come after the end was seen.
    drain();
    if (limits.max_output_bytes > 0 && result.stdout_data.size() > limits.max_output_bytes) {
        result.cut = RunCut::output_limit;
        result.stdout_data.clear();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit) result.exit_code = process.exitCode();
    return result;
}

}  // namespace djv
