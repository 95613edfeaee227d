// A PDF's text through the document-to-text tool, within bounds: every way
// the tool can fail, on a stand-in pdftotext first on PATH.

#include "importers/core/pdf_import.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>

namespace djv::test {
namespace {

// PATH belongs to the whole process, so the fixture copies it on construction and puts it back in
// TearDown. Without that, later tests would search for programs in a deleted directory.
class PdfText : public ::testing::Test {
protected:
    TempDir dir;
    QByteArray old_path = qgetenv("PATH");
    void TearDown() override { qputenv("PATH", old_path); }

    // The stand-in tool, alone on PATH.
    void stand_in(const std::string& script) {
        // A second call overwrites the script of the first. As PATH then holds this one directory,
        // scripts must use shell built-ins or absolute paths such as /bin/sleep.
        const std::string bin = dir.file("bin");
        QDir().mkpath(QString::fromStdString(bin));
        const std::string tool = bin + "/pdftotext";
        std::ofstream(tool) << "#!/bin/sh\n" << script;
        ::chmod(tool.c_str(), 0755);
        qputenv("PATH", QByteArray::fromStdString(bin));
    }
};

TEST_F(PdfText, EachOutcomeOfTheTool) {
    // Already true before the read starts, so the "stopped" row must end long before its 60 second
    // sleep does.
    const std::atomic<bool> stopped{true};
    struct Case {
        const char* what;
        std::string script;  // empty: no tool on PATH
        // The last three rows each set one limit and leave the others at 0 or null, so the failure
        // can be traced to that limit.
        PdfTextLimits limits;
        PdfTextFailure failure;
        std::string text;
        std::string tool_error;
        // Stays -1 when the tool never ran or was ended early. The "not utf-8" row has 0: the tool
        // succeeded, but its output was refused.
        int exit_code;
    };
    const Case cases[] = {
        {"text", "printf 'Shout\\nAt Last\\n'\n", {}, PdfTextFailure::none, "Shout\nAt Last\n", "", 0},
        {"missing", "", {}, PdfTextFailure::tool_missing, "", "", -1},
        {"failed",
         "echo 'Syntax Error' >&2\necho 'no xref' >&2\nexit 3\n",
         {},
         PdfTextFailure::failed,
         "",
         "Syntax Error\nno xref\n",
         3},
        {"not utf-8", "printf 'Caf\\351\\n'\n", {}, PdfTextFailure::not_utf8, "", "", 0},
        {"flood",
         "exec /usr/bin/yes 'Daft Punk - One More Time'\n",
         {0, 4096, nullptr},
         PdfTextFailure::output_limit,
         "",
         "",
         -1},
        {"hang", "exec /bin/sleep 60\n", {200, 0, nullptr}, PdfTextFailure::time_limit, "", "", -1},
        {"stopped", "exec /bin/sleep 60\n", {0, 0, &stopped}, PdfTextFailure::stopped, "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.script.empty())
            qputenv("PATH", QByteArray::fromStdString(dir.file("nothing-here")));
        else
            stand_in(c.script);
        const djv::PdfText read = read_pdf_text(dir.file("form.pdf"), c.limits);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.tool_error, c.tool_error);
        EXPECT_EQ(read.exit_code, c.exit_code);
        EXPECT_EQ(read.tool.program, "pdftotext");
        EXPECT_FALSE(read.tool.install_hint.empty());
    }
}

// A name that starts with a hyphen would look like an option to the tool. The script echoes its
// fourth argument, the path, which must arrive absolute.
TEST_F(PdfText, TheToolIsGivenTheAbsolutePath) {
    // pdftotext -enc UTF-8 -layout PATH -
    stand_in("printf '%s' \"$4\"\n");
    // The current directory is shared by the process, so it is restored before the results are
    // checked.
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path()));
    const djv::PdfText read = read_pdf_text("-form.pdf");
    QDir::setCurrent(old_dir);
    EXPECT_EQ(read.failure, PdfTextFailure::none);
    EXPECT_EQ(read.text, dir.file("-form.pdf"));
}

}  // namespace
}  // namespace djv::test
