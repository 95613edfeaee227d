#pragma once
// Running a tool on a file that came from outside (a client's PDF) with
// bounds: a document built to hang its reader, or to swell into gigabytes
// of text, must not take the program down with it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

namespace djv {

struct RunLimits {
    int time_limit_ms = 0;                    // 0: none
    qint64 max_output_bytes = 0;              // of standard output; 0: none
    const std::atomic<bool>* stop = nullptr;  // set from elsewhere: end the tool now
};

// Why a run was cut short; the tool was killed then and its output dropped.
enum class RunCut { none, time_limit, output_limit, stopped };

struct ProcessResult {
    bool started = false;
    int exit_code = -1;  // -1 when the tool did not end by itself
    QByteArray stdout_data;
    QByteArray stderr_data;  // the first 64 KiB
    RunCut cut = RunCut::none;
};

// Runs `program` without a shell, standard input closed, and waits for it
// within `limits`. On Linux the tool also ends when this program does, even
// when this program is killed.
ProcessResult run_bounded(const QString& program, const QStringList& args, const RunLimits& limits = {});

}  // namespace djv
