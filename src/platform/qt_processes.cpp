#include "platform/platform.h"

#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#endif

namespace djv {

namespace {

class QtRunningProcess final : public RunningProcess {
public:
    explicit QtRunningProcess(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}
    ~QtRunningProcess() override { terminate(); }

    bool running() const override {
        if (process_->state() == QProcess::NotRunning) return false;
        // Without an event loop turning, QProcess only learns of the child's
        // end when asked; a zero wait asks without blocking.
        process_->waitForFinished(0);
        return process_->state() != QProcess::NotRunning;
    }

    void terminate() override {
        if (process_->state() == QProcess::NotRunning) return;
        // A polite SIGTERM first lets a player release the sound device.
        process_->terminate();
        if (process_->waitForFinished(1000)) return;
        process_->kill();
        process_->waitForFinished(1000);
    }

private:
    std::unique_ptr<QProcess> process_;
};

class QtProcesses final : public Processes {
public:
    ProcessResult run(const QString& program, const QStringList& args, const RunLimits& limits) override {
        return run_bounded(program, args, limits);
    }

    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args) override {
        auto process = std::make_unique<QProcess>();
        // Nobody reads the child's output; a full pipe would stall it.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
        // A child we do not wait for must not outlive us, even when this
        // program is killed or crashes: the kernel ends it with us.
        process->setChildProcessModifier([]() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        process->start(program, args);
        if (!process->waitForStarted(-1)) return nullptr;
        return std::make_unique<QtRunningProcess>(std::move(process));
    }

    bool start_detached(const QString& program, const QStringList& args) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(args);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached();
    }

    QString find_program(const QStringList& names) override {
        for (const QString& name : names) {
            const QString path = QStandardPaths::findExecutable(name);
            if (!path.isEmpty()) return path;
        }
        return QString();
    }
};

}  // namespace

std::unique_ptr<Processes> make_qt_processes() { return std::make_unique<QtProcesses>(); }

}  // namespace djv
