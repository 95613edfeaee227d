// djvantorel-cli copy: the audio copy export from a script.

#include "base/json_form.h"
#include "base/records.h"
#include "support/cli_runner.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace djv::test {
namespace {

// Runs the copy command on gig files built in a temporary directory and checks the copies on disk,
// the report and the exit status. A test first writes its audio files, then a gig made of track()
// entries through write_gig(), and then starts the program, which reads both from disk. Status 0
// stands for a full copy, 1 for missing files, a failed copy or nothing to copy, and 2 for bad
// usage.
class CliCopy : public ::testing::Test {
protected:
    QTemporaryDir dir;

    std::string path(const QString& name) const { return dir.filePath(name).toStdString(); }

    void write(const QString& name, const QByteArray& text) {
        // QFile does not create parent folders, so names such as "music/a.mp3" need theirs made
        // first.
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void write_gig(const ordered_json& entries) { write("gig.json", QByteArray::fromStdString(write_json(entries))); }

    // The path goes in as a std::string of raw bytes, which lets a test name a file that no
    // QString can spell.
    ordered_json track(const std::string& artist, const std::string& title, const std::string& file) {
        return ordered_json{{"id", nullptr}, {"type", "track"}, {"path", file}, {"artist", artist}, {"title", title}};
    }
};

TEST_F(CliCopy, CopiesEveryFileNumberedAndSaysWhatItDid) {
    write("music/a.mp3", "aaa");
    write("music/b.flac", "bbb");
    // The entry without a path takes no number and is not counted: Honey becomes 02, and the
    // report says 2 of 2.
    write_gig(ordered_json::array({track("Daft Punk", "Da Funk", path("music/a.mp3")),
                                   ordered_json{{"type", "track"}, {"path", nullptr}, {"original", "Missing"}},
                                   track("Robyn", "Honey?", path("music/b.flac"))}));
    const CliRun run = run_cli(
        {"copy", "--gig", dir.filePath("gig.json"), "--name", "Smith Wedding 6/14", "--to", dir.filePath("Stick")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Characters that cannot stay in a file name are dropped, not replaced: "6/14" becomes "614",
    // and "Honey?" becomes "Honey".
    const std::string folder = path("Stick/Smith Wedding 614");
    EXPECT_EQ(run.out, path("music/a.mp3") + " -> " + folder + "/01 - Daft Punk - Da Funk.mp3\n" +
                           path("music/b.flac") + " -> " + folder + "/02 - Robyn - Honey.flac\n" +
                           "copied 2 of 2 files into " + folder + "\n");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/02 - Robyn - Honey.flac")));
}

TEST_F(CliCopy, CopiesAFileWhoseNameIsNotUtf8) {
    // Qt cannot spell this name; the bytes are written as they are.
    QDir().mkpath(dir.filePath("music"));
    const std::string latin1 = path("music") + "/Caf\xE9 del Mar \xFF.mp3";
    { std::ofstream(latin1, std::ios::binary) << "aaa"; }
    // Asked through std::filesystem, because QFile would need the name as a QString.
    ASSERT_TRUE(std::filesystem::exists(latin1));
    write_gig(ordered_json::array({track("Energy 52", "Cafe del Mar", latin1)}));
    const CliRun run =
        run_cli({"copy", "--gig", dir.filePath("gig.json"), "--name", "Gig", "--to", dir.filePath("Stick")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // report opens with the source path, its bytes unchanged.
    EXPECT_EQ(run.out.rfind(latin1 + " -> ", 0), 0u) << run.out;
    // The copy is named after artist and title, so the odd bytes of the source name do not reach
    // it.
    EXPECT_TRUE(QFile::exists(dir.filePath("Stick/Gig/01 - Energy 52 - Cafe del Mar.mp3"))) << run.out;
}

TEST_F(CliCopy, MissingFilesAndFailedCopiesGiveStatusOne) {
    write("music/a.mp3", "aaa");
    write("music/c.mp3", "ccc");
    // The missing file uses up no number, so C is the second copy and gets 02. That is why the
    // folder in its way is named "02 - C - 3.mp3".
    write_gig(ordered_json::array({track("A", "1", path("music/a.mp3")), track("B", "2", path("music/gone.mp3")),
                                   track("C", "3", path("music/c.mp3"))}));
    // A folder where the second copy must go makes that copy fail.
    QDir().mkpath(dir.filePath("Stick/Gig/02 - C - 3.mp3/x"));
    const CliRun run =
        run_cli({"copy", "--gig", dir.filePath("gig.json"), "--name", "Gig", "--to", dir.filePath("Stick")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("missing: " + path("music/gone.mp3")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("copy failed, nothing more copied: Is a directory"), std::string::npos) << run.err;
    // The total of 3 includes the missing file and the failed one; only A was copied.
    EXPECT_NE(
        run.out.find("copied 1 of 3 files into " + path("Stick/Gig") + " (1 missing) (stopped by a failed copy)\n"),
        std::string::npos)
        << run.out;

    // A gig in which no entry has a path also ends with status 1, although its JSON is valid.
    write_gig(ordered_json::array({ordered_json{{"type", "track"}, {"path", nullptr}}}));
    EXPECT_EQ(
        run_cli({"copy", "--gig", dir.filePath("gig.json"), "--name", "Gig", "--to", dir.filePath("Stick")}).exit_code,
        1);
}

TEST_F(CliCopy, APipeInTheGigEndsTheCopyingInsteadOfHangingIt) {
    write("music/a.mp3", "aaa");
    // Opening a pipe for reading waits until someone writes to it, and nobody does here. The
    // program has to look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(path("music/b.mp3").c_str(), 0644), 0);
    write("music/c.mp3", "ccc");
    write_gig(ordered_json::array({track("A", "1", path("music/a.mp3")), track("B", "2", path("music/b.mp3")),
                                   track("C", "3", path("music/c.mp3"))}));
    const CliRun run =
        run_cli({"copy", "--gig", dir.filePath("gig.json"), "--name", "Gig", "--to", dir.filePath("Stick")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Not a regular file: '" + path("music/b.mp3") + "'"), std::string::npos) << run.err;
    // A was copied before the pipe was met, and C after it is not tried: 1 of 3.
    EXPECT_NE(run.out.find("copied 1 of 3 files"), std::string::npos) << run.out;
}

TEST_F(CliCopy, DefaultsToTheDesktopAndNeverLeavesIt) {
    write("music/a.mp3", "aaa");
    write_gig(ordered_json::array({track("A", "B", path("music/a.mp3"))}));
    // Started by hand instead of through run_cli, because this run needs its own environment.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables point into the temporary directory, so the desktop is found at home/Desktop
    // and the real one of whoever runs the tests is left alone.
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    p.setProcessEnvironment(env);
    // Taken literally, the name ".." would lead from home/Desktop up to home. The copy must land
    // in the desktop folder itself, and the last check looks for it one level up.
    p.start(QString::fromUtf8(DJV_CLI_PATH), {"copy", "--gig", dir.filePath("gig.json"), "--name", ".."});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("home/Desktop/01 - A - B.mp3")));
    EXPECT_FALSE(QFile::exists(dir.filePath("home/01 - A - B.mp3")));
}

TEST_F(CliCopy, BadUsageGivesStatusTwo) {
    write("not-a-gig.json", "{\"a\": 1}");
    // An empty gig is still a well-formed one, so the rows that use gig.json are refused for their
    // arguments and not for the file.
    write_gig(ordered_json::array());
    const QStringList bad[] = {
        {"copy"},
        {"copy", "--gig", dir.filePath("gig.json")},
        {"copy", "--gig", dir.filePath("gig.json"), "--name", ""},
        {"copy", "--gig", dir.filePath("gig.json"), "--name", "G", "--to"},
        {"copy", "--gig", dir.filePath("gig.json"), "--name", "G", "--loud"},
        {"copy", "--gig", dir.filePath("nowhere.json"), "--name", "G"},
        {"copy", "--gig", dir.filePath("not-a-gig.json"), "--name", "G"},
    };
    for (const QStringList& args : bad) {
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.exit_code, 2) << args.join(' ').toStdString();
        // One line break means one line of explanation, with nothing on standard output for a
        // script to mistake for a report.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
}  // namespace djv::test
