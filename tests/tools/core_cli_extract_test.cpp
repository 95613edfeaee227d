// djvantorel-cli extract: the request lines of a file, without the window.

#include "support/cli_runner.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <string>
#include <vector>

namespace djv::test {
namespace {

// A small PDF with one line of text per entry, objects and cross-reference
// table as a PDF writer lays them out.
std::string tiny_pdf(const std::vector<std::string>& lines) {
    // The text starts at 72, 720 on the page, and each T* moves down by the 16 set with TL.
    std::string content = "BT /F1 12 Tf 72 720 Td 16 TL\n";
    // Lines go in unescaped, so they must not hold a backslash or an unpaired bracket, which have
    // a meaning of their own in a PDF string.
    for (const std::string& line : lines) content += "(" + line + ") Tj T*\n";
    content += "ET\n";
    // The position gives the number: objects[0] is written as object 1. References such as "4 0 R"
    // rely on this order, so a new object belongs at the end.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        ">>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the offset of the first digit of its
        // number.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Five objects and the free entry 0 make 6, the same count as /Size in the trailer.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char entry[32];
        // An entry has to be exactly 20 bytes: 10 digits, a space, 5 digits, a space, n, a space
        // and the line break. The space before the line break is part of that.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class CliExtract : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Returns the full path, so a call can stand inside an argument list. The file is closed on
    // return, before the program starts. EXPECT is used because ASSERT does not compile in a
    // function that returns a value.
    QString write(const QString& name, const std::string& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return dir.filePath(name);
    }
};

TEST_F(CliExtract, PrintsTheRequestLinesOfACsvFile) {
    // The heading row is not printed, and the row with two empty cells gives no line.
    const CliRun run =
        run_cli({"extract", "--csv", write("r.csv", "Artist,Song\nQueen,Bohemian Rhapsody\n,\nABBA,SOS\n")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Queen - Bohemian Rhapsody\nABBA - SOS\n");
    // A readable file without any request is status 1 with no output, as opposed to 2 for a file
    // that cannot be read.
    const CliRun none = run_cli({"extract", "--csv", write("h.csv", "Artist,Song\n")});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_TRUE(none.out.empty());
    // Standard input works too, and the lines feed the matcher's road.
    const CliRun piped = run_cli({"extract", "--csv", "-"}, "Title,Artist\nHalo,Beyonce\n");
    EXPECT_EQ(piped.out, "Beyonce - Halo\n");
}

TEST_F(CliExtract, PrintsTheLinesOfAPdf) {
    // Of the three lines only the middle one is a request here; "Hi" and "Shout" must be left out.
    const CliRun run =
        run_cli({"extract", "--pdf", write("form.pdf", tiny_pdf({"Hi", "First Dance: At Last", "Shout"}))});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("First Dance: At Last"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Hi\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Shout"), std::string::npos) << run.out;
}

TEST_F(CliExtract, PagesAndServiceAnswersAsTheWindowReadsThem) {
    const std::string youtube =
        "var ytInitialData = {\"a\":[{\"playlistVideoRenderer\":{\"title\":{\"runs\":[{\"text\":"
        "\"Simon \\u0026 Garfunkel - Cecilia\"}]}}}]};\xFF";
    CliRun run = run_cli({"extract", "--youtube", write("yt.html", youtube)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Simon & Garfunkel - Cecilia\n");

    // The address decides whether the Apple Music way is tried.
    const std::string apple =
        "<script type=\"application/ld+json\">{\"track\":[{\"name\":\"Halo\",\"byArtist\":"
        "{\"name\":\"Beyonce\"}}]}</script><meta property=\"og:title\" content=\"Wedding - Playlist\">";
    const QString page = write("apple.html", apple);
    // The same page gives two answers: with the address, its track list; without it, only the
    // og:title.
    EXPECT_EQ(run_cli({"extract", "--web", page, "--url", "https://music.apple.com/us/playlist/x"}).out,
              "Beyonce - Halo\n");
    EXPECT_EQ(run_cli({"extract", "--web", page}).out, "Wedding - Playlist\n");

    // The same song twice in the answer is printed once.
    run = run_cli({"extract", "--tunemymusic-share", "-"},
                  R"({"Tracks":[{"Artist":"A","Title":"B"},{"Artist":"A","Title":"B"}]})");
    EXPECT_EQ(run.out, "A - B\n");
    run = run_cli({"extract", "--tunemymusic-page", "-"}, "<li>Robyn - Honey</li>");
    EXPECT_EQ(run.out, "Robyn - Honey\n");
    run = run_cli({"extract", "--youtube", "-"}, "<html>no playlist</html>");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.empty());
}

TEST_F(CliExtract, TheWholeRoadThroughAPipe) {
    QDir().mkpath(dir.filePath("music"));
    // The unnamed QFile creates an empty file and closes it at the end of the statement. With no
    // content to go by, the match has to come from the file name.
    QFile(dir.filePath("music/Robyn - Honey.mp3")).open(QIODevice::WriteOnly);
    const CliRun extracted = run_cli({"extract", "--csv", write("r.csv", "Title,Artist\nHoney,Robyn\nNope,Nobody\n")});
    // The output of extract goes unchanged into match, which ties the line format of one command
    // to the input of the other.
    const CliRun matched = run_cli({"match", "--folder", dir.filePath("music"), "--requests", "-"}, extracted.out);
    EXPECT_EQ(matched.exit_code, 0) << matched.err;
    EXPECT_NE(matched.out.find("Robyn - Honey\t" + dir.filePath("music/Robyn - Honey.mp3").toStdString()),
              std::string::npos)
        << matched.out;
    // A request without a file keeps its line, with nothing after the tab.
    EXPECT_NE(matched.out.find("Nobody - Nope\t\n"), std::string::npos) << matched.out;
}

TEST_F(CliExtract, BadUsageAndUnreadableFilesGiveStatusTwo) {
    // The files made by write() do exist, so those rows fail for their content or their options:
    // c.csv, for example, is refused because --url came with --csv.
    const QStringList bad[] = {
        {"extract"},
        {"extract", "--csv"},
        {"extract", "--xls", write("x.xls", "x")},
        {"extract", "--csv", dir.filePath("missing.csv")},
        {"extract", "--pdf", dir.filePath("missing.pdf")},
        {"extract", "--pdf", write("broken.pdf", "%PDF-1.4 nothing here")},
        {"extract", "--youtube", dir.filePath("a"), "--csv", dir.filePath("b")},
        {"extract", "--csv", write("c.csv", "x"), "--url", "https://music.apple.com/"},
        {"extract", "--web", dir.filePath("missing.html")},
    };
    for (const QStringList& args : bad) {
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.exit_code, 2) << args.join(' ').toStdString();
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(CliExtract, FilesLargerThan64MbAreRefusedUnread) {
    // Sparse: 64 MB and one byte of nothing, on no disk at all.
    const QString big = write("big.csv", "Song\n");
    // 64 * 1024 * 1024 + 1 = 67108865 bytes, one more than is accepted.
    ASSERT_TRUE(QFile::resize(big, 64LL * 1024 * 1024 + 1));
    for (const char* kind : {"--csv", "--web", "--youtube"}) {
        const CliRun run = run_cli({"extract", kind, big});
        EXPECT_EQ(run.exit_code, 2) << kind;
        EXPECT_NE(run.err.find("cannot read file: " + big.toStdString() + ": larger than 64 MB"), std::string::npos)
            << run.err;
    }
    ASSERT_TRUE(QFile::resize(big, 64LL * 1024 * 1024));
    const CliRun at_the_cap = run_cli({"extract", "--csv", big});
    // Exactly 67108864 bytes are accepted. Only status 2 is ruled out, as this test does not care
    // whether a request is found.
    EXPECT_NE(at_the_cap.exit_code, 2) << at_the_cap.err;  // read whole
}

// A stand-in pdftotext first on PATH, for the documents that attack their
// reader: they need no real PDF.
class CliExtractHostilePdf : public CliExtract {
protected:
    // Starts as a copy of the test's own environment. Changing it has no effect on a process until
    // it is passed to setProcessEnvironment, so stand_in() comes first.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    void stand_in(const QByteArray& script) {
        QDir().mkpath(dir.filePath("bin"));
        const QString tool = dir.filePath("bin/pdftotext");
        write("bin/pdftotext", "#!/bin/sh\n" + script.toStdString());
        // Without the execute permission the search along PATH would pass over this script.
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("PATH", dir.filePath("bin") + ":/usr/bin:/bin");
    }
};

TEST_F(CliExtractHostilePdf, AFloodOfTextIsRefusedWithStatusOne) {
    // yes writes without end, so the run finishes only if the program itself stops reading and
    // ends the tool.
    stand_in("exec /usr/bin/yes 'Daft Punk - One More Time'\n");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(DJV_CLI_PATH), {"extract", "--pdf", write("bomb.pdf", "%PDF-1.4")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Status 1 and not 2, and none of the text read so far may be printed.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_NE(p.readAllStandardError().indexOf("its text is larger than 16 MB"), -1);
}

// The state letter of a process ("S", "Z"...), or empty once it is gone.
QByteArray process_state(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray text = stat.readAll();
    // The line reads like "412 (sleep) S 1 ...". The name in brackets may itself hold spaces or
    // brackets, so the last ")" is the one to look for; two characters further on is the state,
    // here "S".
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QByteArray() : text.mid(close + 2, 1);
}

TEST_F(CliExtractHostilePdf, TheToolEndsWhenTheProgramIsKilled) {
    const QString pid_file = dir.filePath("tool.pid");
    // $$ is the number of the shell, and exec keeps it, so the number in the file is that of the
    // running sleep.
    stand_in("echo $$ > '" + pid_file.toUtf8() + "'\nexec /bin/sleep 60\n");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(DJV_CLI_PATH), {"extract", "--pdf", write("hang.pdf", "%PDF-1.4")});
    ASSERT_TRUE(p.waitForStarted(10000));
    qint64 tool = 0;
    // Up to 500 tries 10 ms apart, about 5 seconds. The file can be there before its number is; an
    // empty text converts to 0 and counts as not ready.
    for (int i = 0; i < 500 && tool == 0; ++i) {
        QFile f(pid_file);
        if (f.open(QIODevice::ReadOnly)) tool = f.readAll().trimmed().toLongLong();
        if (tool == 0) QThread::msleep(10);
    }
    ASSERT_NE(tool, 0);
    // The tool must be seen alive before the kill, or its absence afterwards would prove nothing.
    ASSERT_FALSE(process_state(tool).isEmpty());
    // Sends SIGKILL, which a program cannot catch, so no clean-up code of its own can end the
    // tool.
    p.kill();
    p.waitForFinished(10000);
    // Gone, or dead and waiting to be reaped.
    QByteArray state = process_state(tool);
    for (int i = 0; i < 500 && !state.isEmpty() && state != "Z"; ++i) {
        QThread::msleep(10);
        state = process_state(tool);
    }
    EXPECT_TRUE(state.isEmpty() || state == "Z") << state.toStdString();
    // If the check failed, the sleep is ended here instead of outliving the test.
    if (!state.isEmpty() && state != "Z") ::kill(pid_t(tool), SIGKILL);
}

}  // namespace
}  // namespace djv::test
