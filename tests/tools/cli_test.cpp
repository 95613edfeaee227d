// Runs the built djvantorel-cli as a user would.

#include "support/cli_runner.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using djv::test::CliRun;
using djv::test::run_cli;

// Drives the keys and rank commands and compares exit status, output and error text with exact
// expectations. The fixture writes a new library list before each test, and a test may overwrite
// that list before it calls run_cli. Requests go in as arguments or as one JSON string per line on
// standard input, and for rank both ways must give the same text. Output is compared whole, so the
// spacing and the member order of the JSON lines count too.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        library_ = dir_.filePath("library.txt").toStdString();
        // Binary mode keeps the single \r\n ending as written. The stream closes when SetUp
        // returns, so the list is complete before a test starts the program.
        std::ofstream f(library_, std::ios::binary);
        f << "/music/Daft Punk - One More Time.mp3\n"
             "/music/Daft Punk - One More Time (Radio Edit).mp3\r\n"
             "/music/Daft Punk - Around The World.mp3\n"
             "/music/Daft Punk - One More Time.mp3\n"  // repeated: skipped
             "\n"
             "/music/sub/One More Time - Daft Punk Remix.mp3\n"
             "Go.mp3\n"
             "/music/Punk Rock Anthem.mp3\n";
    }
    QString library() const { return QString::fromStdString(library_); }

    QTemporaryDir dir_;
    std::string library_;
};

TEST_F(CliTest, KeysFromArguments) {
    const CliRun r =
        run_cli({"keys", "01. Daft Punk - One More Time (Extended) 128bpm 8A", QString::fromUtf8("Caf\u00e9")});
    EXPECT_EQ(r.exit_code, 0);
    // The key is the words joined: 01, da, punk, one, more, time. The bracketed part, the tempo
    // and 8A add nothing to it, while stripped loses only the leading number.
    EXPECT_EQ(r.out,
              "{\"text\": \"01. Daft Punk - One More Time (Extended) 128bpm 8A\", \"key\": \"01dapunkonemoretime\", "
              "\"words\": [\"01\", \"da\", \"punk\", \"one\", \"more\", \"time\"], "
              "\"stripped\": \"Daft Punk - One More Time (Extended) 128bpm 8A\"}\n"
              "{\"text\": \"Caf\\u00e9\", \"key\": \"caf\", \"words\": [\"caf\"], \"stripped\": \"Caf\\u00e9\"}\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, KeysFromJsonLinesOnStdin) {
    const CliRun r = run_cli({"keys"}, "\"12. Intro\"\n\"\\u0130stanbul\"\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              "{\"text\": \"12. Intro\", \"key\": \"12\", \"words\": [\"12\"], \"stripped\": \"Intro\"}\n"
              "{\"text\": \"\\u0130stanbul\", \"key\": \"istanbul\", \"words\": [\"stanbul\"], "
              "\"stripped\": \"\\u0130stanbul\"}\n");
}

TEST_F(CliTest, ItsOwnLinesReadBackByteForByte) {
    // A library path that is not UTF-8 comes out of rank as escaped bytes;
    // fed back as a request, the same bytes go in.
    std::ofstream(library_, std::ios::binary | std::ios::trunc) << "/music/Caf\xE9 del Mar.mp3\n";
    // Byte E9 travels as DC00 + E9 = DCE9, in the request as in the path.
    const CliRun r = run_cli({"rank", "--library", library()}, "\"Caf\\udce9 del Mar\"\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"request\": \"Caf\\udce9 del Mar\", \"candidates\": "
              "[{\"path\": \"/music/Caf\\udce9 del Mar.mp3\", \"score\": 100}]}\n");
    // A lone surrogate that stands for no byte is still no JSON string.
    EXPECT_EQ(run_cli({"keys"}, "\"\\udc41\"\n").exit_code, 2);
}

TEST_F(CliTest, RankFromArgumentsAndStdin) {
    // Scores fall from left to right, and the two at 100 keep the order of the library list. The
    // repeated path appears once, and a request without candidates still gets its line.
    const std::string expected =
        "{\"request\": \"01. Daft Punk - One More Time\", \"candidates\": ["
        "{\"path\": \"/music/Daft Punk - One More Time.mp3\", \"score\": 100}, "
        "{\"path\": \"/music/Daft Punk - One More Time (Radio Edit).mp3\", \"score\": 100}, "
        "{\"path\": \"/music/sub/One More Time - Daft Punk Remix.mp3\", \"score\": 99}, "
        "{\"path\": \"/music/Daft Punk - Around The World.mp3\", \"score\": 40}]}\n"
        "{\"request\": \"Go West\", \"candidates\": [{\"path\": \"Go.mp3\", \"score\": 100}]}\n"
        "{\"request\": \"Intro\", \"candidates\": []}\n";
    const CliRun a = run_cli({"rank", "--library", library(), "01. Daft Punk - One More Time", "Go West", "Intro"});
    EXPECT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(a.out, expected);
    const CliRun b =
        run_cli({"rank", "--library=" + library()}, "\"01. Daft Punk - One More Time\"\n\"Go West\"\n\"Intro\"\n");
    EXPECT_EQ(b.exit_code, 0) << b.err;
    EXPECT_EQ(b.out, expected);
}

struct BadUsage {
    QStringList args;
    std::string input;
};

TEST_F(CliTest, BadUsageExitsWithTwoAndOneLine) {
    const BadUsage cases[] = {
        {{}, ""},
        {{"frobnicate"}, ""},
        {{"rank", "Song"}, ""},
        {{"rank", "--library"}, ""},
        {{"rank", "--library", dir_.filePath("missing.txt")}, ""},
        {{"rank", "--library", dir_.path()}, ""},
        {{"keys"}, "\"fine\"\nnot json\n"},
        {{"keys"}, "42\n"},
        {{"rank", "--library", library()}, "[\"x\"]\n"},
    };
    for (const BadUsage& c : cases) {
        const CliRun r = run_cli(c.args, c.input);
        EXPECT_EQ(r.exit_code, 2) << c.args.join(' ').toStdString();
        // This must stop the test: with an empty text, size() - 1 wraps round to npos, which is
        // also what find returns, so the next check would pass.
        ASSERT_FALSE(r.err.empty());
        // The first line break is the last character, so there is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

}  // namespace
