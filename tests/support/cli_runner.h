/*
 * Starts the program at DJV_CLI_PATH, feeds it its whole standard input, waits for it to end and
 * returns its exit code and both output streams.
 */
#pragma once
// Runs the built djvantorel-cli as a user would.

#include <gtest/gtest.h>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace djv::test {

struct CliRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

inline CliRun run_cli(const QStringList& args, const std::string& input = std::string(),
                      const QString& working_dir = QString(),
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!working_dir.isEmpty()) p.setWorkingDirectory(working_dir);
    p.start(QString::fromUtf8(DJV_CLI_PATH), args);
    EXPECT_TRUE(p.waitForStarted(10000));
    p.write(input.data(), qint64(input.size()));
    // Gives the child end of file; without it a command that reads its input to the end would wait
    // until the timeout.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    CliRun r;
    // After a crash the exit code means nothing, so -1 stands in for it.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace djv::test
